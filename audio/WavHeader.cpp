/*
 * Reads only the RIFF container headers of a WAV file. It checks the 12-byte RIFF/WAVE preamble,
 * then walks the chunks from offset 12, taking the sample format from "fmt " and stopping at the
 * first "data" chunk. le32 and le16 build little-endian integers byte by byte, so the result does
 * not depend on host byte order. Playable then decides whether the format can be played. "fmt "
 * must come before "data"; a data chunk seen first fails the whole read.
 */
#include "audio/Namespace.h"
#include "audio/WavHeader.h"

#include <QFile>

namespace tolvane::audio
{

namespace
{

quint32 le32(const char* p)
{
    // Bytes go through unsigned char so that values of 0x80 and above are not sign-extended before
    // the shifts; bytes 10 00 00 00 give 16.
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

quint16 le16(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint16(u[0] | u[1] << 8);
}

bool Playable(const WavHeader& h)
{
    // The accepted ranges are 1 to 8 channels and 1000 to 192000 Hz.
    if (h.channels < 1 || h.channels > 8 || h.sampleRate < 1000 || h.sampleRate > 192000)
        return false;
    // Integer PCM is accepted at 8, 16 or 32 bits and float only at 32 bits. Any other format code
    // fails, including an extensible 0xFFFE whose chunk was too short to resolve.
    if (h.format == 1)
        return h.bitsPerSample == 8 || h.bitsPerSample == 16 || h.bitsPerSample == 32;
    return h.format == 3 && h.bitsPerSample == 32;
}

} // namespace

std::optional<WavHeader> ReadWavHeader(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = file.size();
    char riff[12];
    if (file.read(riff, 12) != 12 || QByteArrayView(riff, 4) != "RIFF" ||
        QByteArrayView(riff + 8, 4) != "WAVE")
        return std::nullopt;

    WavHeader header;
    bool haveFormat = false;
    qint64 pos = 12;
    // Chunks are walked by their declared sizes; every size is checked against the file.
    while (pos + 8 <= size) {
        char chunk[8];
        if (!file.seek(pos) || file.read(chunk, 8) != 8)
            return std::nullopt;
        // The unsigned 32-bit length is widened to qint64, so a size near 4 GiB stays positive and
        // the position arithmetic below cannot overflow.
        const qint64 length = le32(chunk + 4);
        const qint64 body = pos + 8;
        if (QByteArrayView(chunk, 4) == "fmt ") {
            char fmt[40] = {};
            // At most 40 bytes are read, even when the fmt chunk is longer; the rest is skipped by
            // the position update. fmt starts zeroed, so bytes past a short read are 0.
            if (length < 16 || file.read(fmt, qMin<qint64>(length, sizeof fmt)) < 16)
                return std::nullopt;
            header.format = le16(fmt);
            header.channels = le16(fmt + 2);
            header.sampleRate = int(le32(fmt + 4));
            header.bitsPerSample = le16(fmt + 14);
            // WAVE_FORMAT_EXTENSIBLE keeps the real format in the first two bytes of its GUID.
            if (header.format == 0xFFFE && length >= 40)
                header.format = le16(fmt + 24);
            haveFormat = true;
        } else if (QByteArrayView(chunk, 4) == "data") {
            if (!haveFormat || !Playable(header))
                return std::nullopt;
            // A declared length of 1,000,000 at body 44 in a 100,044-byte file becomes 100,000.
            header.dataBytes = qMin(length, size - body);
            // One frame is one sample for every channel: 2 channels of 16 bits give 4 bytes. A
            // data chunk smaller than one frame holds no sound.
            const int frame = header.channels * header.bitsPerSample / 8;
            if (header.dataBytes < frame)
                return std::nullopt;
            return header;
        }
        // A chunk of length 17 at pos 12 puts the next header at 12 + 8 + 18 = 38.
        pos = body + length + (length & 1); // chunks are padded to even lengths
    }
    // Reached when the chunks run out before any data chunk.
    return std::nullopt;
}

} // namespace tolvane::audio
