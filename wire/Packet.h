// The fixed 272-byte unit of the game connection. Numbers are little-endian. Every read and write
// helper checks its offsets: a read outside the packet gives 0, a write outside it does nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace wire
{

inline constexpr std::size_t PacketSize = 272;
inline constexpr std::size_t CommandOffset = 3;
inline constexpr std::size_t SeatFlagOffset = 6;
inline constexpr std::size_t SubTypeOffset = 15;
inline constexpr std::size_t TextOffset = 16;
inline constexpr std::size_t TokenOffset = 260;

struct Packet {
    std::array<std::uint8_t, PacketSize> bytes{};

    std::uint8_t CommandCode() const { return bytes[CommandOffset]; }
    void SetCommandCode(std::uint8_t code) { bytes[CommandOffset] = code; }

    std::uint8_t U8(std::size_t offset) const { return offset < PacketSize ? bytes[offset] : 0; }
    std::uint16_t U16(std::size_t offset) const { return std::uint16_t(Read(offset, 2)); }
    std::uint32_t U32(std::size_t offset) const { return std::uint32_t(Read(offset, 4)); }
    std::int32_t I32(std::size_t offset) const { return std::int32_t(U32(offset)); }
    std::uint64_t U64(std::size_t offset) const { return Read(offset, 8); }
    // The one big-endian number of the protocol: the room stake of the hand result.
    std::uint32_t U32BE(std::size_t offset) const
    {
        const std::uint32_t v = U32(offset);
        return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
    }

    void SetU8(std::size_t offset, std::uint8_t value) { Write(offset, value, 1); }
    void SetU16(std::size_t offset, std::uint16_t value) { Write(offset, value, 2); }
    void SetU32(std::size_t offset, std::uint32_t value) { Write(offset, value, 4); }
    void SetI32(std::size_t offset, std::int32_t value) { SetU32(offset, std::uint32_t(value)); }
    void SetU64(std::size_t offset, std::uint64_t value) { Write(offset, value, 8); }
    void SetU32BE(std::size_t offset, std::uint32_t value)
    {
        SetU32(offset,
               (value >> 24) | ((value >> 8) & 0xFF00) | ((value << 8) & 0xFF0000) | (value << 24));
    }

    // The bytes offset..offset+length-1, cut at the end of the packet (empty when offset is out).
    std::span<const std::uint8_t> Field(std::size_t offset, std::size_t length) const
    {
        if (offset >= PacketSize)
            return {};
        return {bytes.data() + offset, length < PacketSize - offset ? length : PacketSize - offset};
    }
    // Copies src to offset, cut at the end of the packet; returns the number of bytes copied.
    std::size_t WriteBytes(std::size_t offset, std::span<const std::uint8_t> src)
    {
        std::size_t n = 0;
        for (; n < src.size() && offset + n < PacketSize; ++n)
            bytes[offset + n] = src[n];
        return n;
    }
    void Clear() { bytes.fill(0); }

    // The packet of the first PacketSize bytes of src (zero-filled when src is shorter).
    static Packet From(std::span<const std::uint8_t> src)
    {
        Packet p;
        p.WriteBytes(0, src);
        return p;
    }

    const std::uint8_t* data() const { return bytes.data(); }
    std::uint8_t* data() { return bytes.data(); }
    static constexpr std::size_t size() { return PacketSize; }

    // Unchecked element access for fixed offsets below 272.
    std::uint8_t& operator[](std::size_t offset) { return bytes[offset]; }
    std::uint8_t operator[](std::size_t offset) const { return bytes[offset]; }

    bool operator==(const Packet&) const = default;

private:
    std::uint64_t Read(std::size_t offset, std::size_t width) const
    {
        if (offset > PacketSize || width > PacketSize - offset)
            return 0;
        std::uint64_t v = 0;
        for (std::size_t i = width; i-- > 0;)
            v = (v << 8) | bytes[offset + i];
        return v;
    }
    void Write(std::size_t offset, std::uint64_t value, std::size_t width)
    {
        if (offset > PacketSize || width > PacketSize - offset)
            return;
        for (std::size_t i = 0; i < width; ++i, value >>= 8)
            bytes[offset + i] = std::uint8_t(value & 0xFF);
    }
};

static_assert(sizeof(Packet) == PacketSize);

} // namespace wire
