// Text in the system ANSI code page (GBK): the three field forms of the wire (double-byte,
// single-byte and pair text), whole GBK strings for INI files and logs, and the writers that put a
// text into a packet field. Every decoder reads at most the field it is given; every writer fills
// its whole field (text, then zeros) and never writes past it.
#pragma once

#include "wire/Packet.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace wire
{

using ByteField = std::span<const std::uint8_t>;

// GBK leads a two-byte character with 0x81..0xFE; 0x80 (the euro sign) and 0xFF stand alone.
inline bool IsLeadByte(unsigned char b)
{
    return b >= 0x81 && b <= 0xFE;
}

// Double-byte text: a lead byte (IsLeadByte) starts a two-byte character, any other byte is one
// character. Ends at the first zero byte or the end of the field. A lead byte with no trail byte
// left in the field (or followed by zero) becomes U+FFFD.
QString DecodeDoubleByteText(ByteField field);
// Single-byte text: every byte is the character of that code (0..255). Ends at the first zero.
QString DecodeSingleByteText(ByteField field);
// Pair text: every character is a lead and a trail byte decoded together; a zero lead byte ends
// the text, an odd last byte is ignored.
QString DecodePairText(ByteField field);

inline QString DecodeDoubleByteText(const std::uint8_t* data, std::size_t size)
{
    return DecodeDoubleByteText(ByteField(data, size));
}
inline QString DecodeSingleByteText(const std::uint8_t* data, std::size_t size)
{
    return DecodeSingleByteText(ByteField(data, size));
}
inline QString DecodePairText(const std::uint8_t* data, std::size_t size)
{
    return DecodePairText(ByteField(data, size));
}

// Whole GBK byte strings (INI files): invalid sequences become U+FFFD.
QString DecodeAnsi(const QByteArray& bytes);
// GBK bytes of the text; a character GBK cannot carry becomes '?', as the system conversion does.
QByteArray EncodeAnsi(const QString& text);
// The first maxChars characters (UTF-16 units, as the text box counts them) of text, in GBK.
QByteArray EncodeAnsiLimited(const QString& text, int maxChars);
// One byte per character; nothing when a character lies outside 0..255.
std::optional<QByteArray> EncodeSingleByteText(const QString& text);

// Field writers, each filling offset..offset+width-1 of the packet.
// Single-byte text: the bytes as they are, cut at the field's width.
void WriteSingleByteText(Packet& p, std::size_t offset, std::size_t width, const QByteArray& bytes);
// Double-byte text: the GBK bytes of the text, cut before a two-byte character that would not fit.
void WriteDoubleByteText(Packet& p, std::size_t offset, std::size_t width, const QString& text);
// Pair text: two GBK bytes per character; characters that are single bytes in GBK are left out.
void WritePairText(Packet& p, std::size_t offset, std::size_t width, const QString& text);

} // namespace wire
