/*
 * Wraps a fixed 272-byte buffer. Every multi-byte read and write goes through get8 or set8, so a
 * field that straddles the end loses only its outside bytes. The text setters encode and trim
 * their input, then fillField writes it and zero-pads the rest of the field.
 */
#include "server/Packet.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <cstring>

QByteArray ToGbk(const QString& text)
{
    QStringEncoder encoder("GBK");
    if (!encoder.isValid())
        return text.toLatin1();
    return encoder.encode(text);
}

QString FromGbk(const QByteArray& bytes)
{
    QStringDecoder decoder("GBK");
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

Packet Packet::fromBytes(const char* data)
{
    Packet p;
    // The caller must supply at least Size readable bytes; nothing here checks that.
    std::memcpy(p.bytes_.data(), data, Size);
    return p;
}

int Packet::get8(int offset) const
{
    if (offset < 0 || offset >= Size)
        return 0;
    return bytes_[offset];
}

std::uint32_t Packet::get32le(int offset) const
{
    std::uint32_t v = 0;
    // Bytes are folded from the highest address down: 78 56 34 12 at offset gives 0x12345678.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint32_t>(get8(offset + i));
    return v;
}

void Packet::set8(int offset, int value)
{
    if (offset < 0 || offset >= Size)
        return;
    bytes_[offset] = static_cast<std::uint8_t>(value & 0xFF);
}

void Packet::set32le(int offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        set8(offset + i, static_cast<int>((value >> (8 * i)) & 0xFF));
}

void Packet::set32be(int offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        set8(offset + i, static_cast<int>((value >> (8 * (3 - i))) & 0xFF));
}

void Packet::set64le(int offset, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        set8(offset + i, static_cast<int>((value >> (8 * i)) & 0xFF));
}

QByteArray Packet::rawText(int offset, int width) const
{
    QByteArray out;
    for (int i = 0; i < width; ++i) {
        const int b = get8(offset + i);
        // Bytes after the first zero are ignored, even when they are not zero.
        if (b == 0)
            break;
        out.append(static_cast<char>(b));
    }
    return out;
}

void Packet::fillField(int offset, int width, const QByteArray& bytes)
{
    for (int i = 0; i < width; ++i)
        set8(offset + i, i < bytes.size() ? static_cast<std::uint8_t>(bytes[i]) : 0);
}

void Packet::setSingleByteText(int offset, int width, const QByteArray& latin1)
{
    fillField(offset, width, latin1.left(width));
}

void Packet::setDoubleByteText(int offset, int width, const QString& text)
{
    const QByteArray gbk = ToGbk(text);
    int used = 0;
    while (used < gbk.size()) {
        // A GBK byte at or above 0x80 starts a two-byte character. For example, with width 5 and
        // three such characters, used goes 0, 2, 4; the next would need 6, so 4 bytes are kept.
        const int len = static_cast<std::uint8_t>(gbk[used]) >= 0x80 ? 2 : 1;
        // The second test also stops at a trailing lead byte that has no partner.
        if (used + len > width || used + len > gbk.size())
            break;
        used += len;
    }
    fillField(offset, width, gbk.left(used));
}

void Packet::setPairText(int offset, int width, const QString& text)
{
    QByteArray out;
    for (const QChar c : text) {
        // Each character is encoded on its own. ASCII characters, and any character that does not
        // become a two-byte sequence with a high first byte, are skipped.
        const QByteArray one = ToGbk(QString(c));
        if (one.size() != 2 || static_cast<std::uint8_t>(one[0]) < 0x80)
            continue;
        // Stops at the first pair that does not fit, so an odd width leaves the last byte zero.
        if (out.size() + 2 > width)
            break;
        out.append(one);
    }
    fillField(offset, width, out);
}
