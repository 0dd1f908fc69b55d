// One description of a message's fields serves both directions: a layout is a function
// `(auto& io, auto& m)` that names every field once with its offset; run with a FieldWriter over
// a const record it fills a fresh packet, run with a FieldReader over a record it reads one back.
#pragma once

#include "wire/Packet.h"
#include "wire/Text.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace wire
{

// Builds one packet. The constructor sets the command code, each layout call writes one field, and
// the caller takes packet when the layout is done. Bytes the layout never names stay as a fresh
// Packet leaves them.
class FieldWriter
{
public:
    explicit FieldWriter(std::uint8_t command) { packet.SetCommandCode(command); }

    void U8(std::size_t at, std::uint8_t v) { packet.SetU8(at, v); }
    void U32(std::size_t at, std::uint32_t v) { packet.SetU32(at, v); }
    void U32BE(std::size_t at, std::uint32_t v) { packet.SetU32BE(at, v); }
    void U64(std::size_t at, std::uint64_t v) { packet.SetU64(at, v); }
    template <std::size_t N> void Bytes(std::size_t at, const std::array<std::uint8_t, N>& v)
    {
        for (std::size_t i = 0; i < N; ++i)
            packet.SetU8(at + i, v[i]);
    }
    // Words lie four bytes apart: an array of 3 at offset 40 fills 40, 44 and 48, each in the byte
    // order SetU32 uses.
    template <std::size_t N> void Words(std::size_t at, const std::array<std::uint32_t, N>& v)
    {
        for (std::size_t i = 0; i < N; ++i)
            packet.SetU32(at + 4 * i, v[i]);
    }
    void DoubleByte(std::size_t at, std::size_t width, const QString& text)
    {
        WriteDoubleByteText(packet, at, width, text);
    }
    void SingleByte(std::size_t at, std::size_t width, const QString& text)
    {
        // The text is converted with toLatin1 first, so characters outside Latin-1 cannot be kept.
        WriteSingleByteText(packet, at, width, text.toLatin1());
    }
    void Pair(std::size_t at, std::size_t width, const QString& text)
    {
        WritePairText(packet, at, width, text);
    }

    Packet packet;
};

// Reads a packet into a record through the same layout. Each call overwrites the field it names,
// and fields the layout never names keep the record's defaults.
class FieldReader
{
public:
    explicit FieldReader(const Packet& p) : packet_(p) {}

    void U8(std::size_t at, std::uint8_t& v) const { v = packet_.U8(at); }
    void U32(std::size_t at, std::uint32_t& v) const { v = packet_.U32(at); }
    void U32BE(std::size_t at, std::uint32_t& v) const { v = packet_.U32BE(at); }
    void U64(std::size_t at, std::uint64_t& v) const { v = packet_.U64(at); }
    template <std::size_t N> void Bytes(std::size_t at, std::array<std::uint8_t, N>& v) const
    {
        for (std::size_t i = 0; i < N; ++i)
            v[i] = packet_.U8(at + i);
    }
    template <std::size_t N> void Words(std::size_t at, std::array<std::uint32_t, N>& v) const
    {
        for (std::size_t i = 0; i < N; ++i)
            v[i] = packet_.U32(at + 4 * i);
    }
    void DoubleByte(std::size_t at, std::size_t width, QString& text) const
    {
        text = DecodeDoubleByteText(packet_.Field(at, width));
    }
    void SingleByte(std::size_t at, std::size_t width, QString& text) const
    {
        text = DecodeSingleByteText(packet_.Field(at, width));
    }
    void Pair(std::size_t at, std::size_t width, QString& text) const
    {
        text = DecodePairText(packet_.Field(at, width));
    }

private:
    // Holds only a reference, so the packet must outlive the reader; DecodeWith keeps both within
    // one call.
    const Packet& packet_;
};

template <class Message, class Layout>
Packet EncodeWith(std::uint8_t command, const Message& m, Layout layout)
{
    FieldWriter w(command);
    // One lambda serves both sides because the writer's methods take values and the reader's take
    // references under the same names. A layout may therefore use only calls that both classes
    // offer.
    layout(w, m);
    return w.packet;
}

// Nothing when the packet carries another command.
template <class Message, class Layout>
std::optional<Message> DecodeWith(std::uint8_t command, const Packet& p, Layout layout)
{
    // Only the command byte is checked; every other byte is taken as it stands.
    if (p.CommandCode() != command)
        return std::nullopt;
    Message m;
    FieldReader r(p);
    layout(r, m);
    return m;
}

} // namespace wire
