/*
 * Converts between QString and the GBK bytes of packet fields and files. Each decoder first finds
 * how many bytes belong to the text, then passes that prefix to DecodeBytes. DecodeBytes skips the
 * converter for pure ASCII and falls back to Latin-1 when no GBK converter exists. The encoders go
 * one character at a time through EncodeAnsi, and the field writers cut at a character boundary
 * and leave the zero padding to WriteSingleByteText.
 */
#include "wire/Text.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace wire
{

namespace
{

constexpr char kCodePage[] = "GBK";

QString DecodeBytes(const char* data, qsizetype size)
{
    // GBK keeps ASCII as it is, and most text here (INI names, numbers) is ASCII: opening the
    // converter costs more than the decoding.
    qsizetype i = 0;
    // Only when this scan reaches size is the text pure ASCII, and for such text Latin-1 gives the
    // same characters as GBK.
    while (i < size && static_cast<unsigned char>(data[i]) < 0x80)
        ++i;
    if (i == size)
        return QString::fromLatin1(data, size);
    // Stateless, so one per thread serves every call.
    thread_local QStringDecoder decoder(kCodePage, QStringDecoder::Flag::Stateless);
    // Without a GBK converter, each byte becomes the Latin-1 character of its code.
    if (!decoder.isValid())
        return QString::fromLatin1(data, size);
    return decoder.decode(QByteArrayView(data, size));
}

} // namespace

QString DecodeDoubleByteText(ByteField field)
{
    std::size_t end = 0;
    bool loneLead = false;
    // A lead byte and its nonzero trail are taken as one character, so a trail byte is never read
    // as ASCII. For 'A', 0xB0, 0 the scan stops at end 1 with loneLead set and gives "A" followed
    // by U+FFFD.
    while (end < field.size() && field[end] != 0) {
        if (!IsLeadByte(field[end])) {
            ++end;
        } else if (end + 1 < field.size() && field[end + 1] != 0) {
            end += 2;
        } else {
            loneLead = true;
            break;
        }
    }
    QString text = DecodeBytes(reinterpret_cast<const char*>(field.data()), qsizetype(end));
    if (loneLead)
        text.append(QChar(QChar::ReplacementCharacter));
    return text;
}

QString DecodeSingleByteText(ByteField field)
{
    QString text;
    for (std::uint8_t b : field) {
        if (b == 0)
            break;
        text.append(QChar(char16_t(b)));
    }
    return text;
}

QString DecodePairText(ByteField field)
{
    QString text;
    // The i + 1 bound keeps every read to a whole pair, so in a five-byte field the pairs start at
    // 0 and 2 and byte 4 is never read.
    for (std::size_t i = 0; i + 1 < field.size(); i += 2) {
        if (field[i] == 0)
            break;
        text.append(DecodeBytes(reinterpret_cast<const char*>(field.data() + i), 2));
    }
    return text;
}

QString DecodeAnsi(const QByteArray& bytes)
{
    // The converter silently drops a lead byte cut off at the end; show it instead.
    qsizetype i = 0;
    // A lead byte takes the next byte with it, whatever that byte is. The loop stops only at a
    // lead byte that is the last byte, which leaves i below the size: for 'a', 0xB0 it stops at 1,
    // and U+FFFD is appended.
    while (i < bytes.size() &&
           (!IsLeadByte(static_cast<unsigned char>(bytes[i])) || i + 1 < bytes.size()))
        i += IsLeadByte(static_cast<unsigned char>(bytes[i])) ? 2 : 1;
    QString text = DecodeBytes(bytes.constData(), qMin(i, bytes.size()));
    if (i < bytes.size())
        text.append(QChar(QChar::ReplacementCharacter));
    return text;
}

QByteArray EncodeAnsi(const QString& text)
{
    return EncodeAnsiLimited(text, int(text.size()));
}

QByteArray EncodeAnsiLimited(const QString& text, int maxChars)
{
    // A negative maxChars gives an empty result. A limit that falls inside a surrogate pair leaves
    // the high half alone, and that half is then encoded with a length of 1.
    const QString part = text.left(qMax(0, maxChars));
    QByteArray out;
    out.reserve(part.size() * 2);
    // One code point at a time, so that every character GBK lacks turns into exactly one '?'
    // whatever the converter would substitute.
    qsizetype i = 0;
    while (i < part.size()) {
        qsizetype len = 1;
        if (part[i].isHighSurrogate() && i + 1 < part.size() && part[i + 1].isLowSurrogate())
            len = 2;
        const QChar c = part[i];
        if (c.unicode() < 0x80) {
            out.append(char(c.unicode()));
        } else {
            // Each non-ASCII character yields one or two bytes, or else a single '?', so the field
            // writers can always walk the result as lead-plus-trail or single bytes.
            QStringEncoder encoder(kCodePage, QStringEncoder::Flag::Stateless);
            QByteArray bytes =
                encoder.isValid() ? QByteArray(encoder.encode(part.mid(i, len))) : QByteArray();
            if (!encoder.isValid() || encoder.hasError() || bytes.isEmpty() || bytes.size() > 2)
                out.append('?');
            else
                out.append(bytes);
        }
        i += len;
    }
    return out;
}

std::optional<QByteArray> EncodeSingleByteText(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() > 0xFF)
            return std::nullopt;
        out.append(char(c.unicode()));
    }
    return out;
}

void WriteSingleByteText(Packet& p, std::size_t offset, std::size_t width, const QByteArray& bytes)
{
    // Bytes past width are dropped and the rest of the field is zeroed. A text exactly width long
    // leaves no zero inside the field.
    for (std::size_t i = 0; i < width; ++i)
        p.SetU8(offset + i, i < std::size_t(bytes.size()) ? std::uint8_t(bytes[qsizetype(i)]) : 0);
}

void WriteDoubleByteText(Packet& p, std::size_t offset, std::size_t width, const QString& text)
{
    const QByteArray gbk = EncodeAnsi(text);
    qsizetype used = 0;
    // Stops before the first character that would cross width. With width 2, "a" followed by a
    // two-byte character keeps only "a". A final lead byte with no trail is never written.
    while (used < gbk.size()) {
        const qsizetype len = IsLeadByte(static_cast<unsigned char>(gbk[used])) ? 2 : 1;
        if (std::size_t(used + len) > width || used + len > gbk.size())
            break;
        used += len;
    }
    WriteSingleByteText(p, offset, width, gbk.left(used));
}

void WritePairText(Packet& p, std::size_t offset, std::size_t width, const QString& text)
{
    QByteArray out;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype len =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                             : 1;
        const QByteArray one = EncodeAnsi(text.mid(i, len));
        i += len;
        // A character that is not exactly a lead byte and a trail byte is skipped, not treated as
        // the end. The loop ends only at the first pair that would not fit, so an odd width leaves
        // its last byte zero.
        if (one.size() != 2 || !IsLeadByte(static_cast<unsigned char>(one[0])))
            continue;
        if (std::size_t(out.size()) + 2 > width)
            break;
        out.append(one);
    }
    WriteSingleByteText(p, offset, width, out);
}

} // namespace wire
