// The wire's three text encodings and the GBK conversions, on any bytes.
#include "platform/AnsiText.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const platform::ByteField field(data, size);
    const QString twoByte = platform::DecodeDoubleByteText(field);
    const QString oneByte = platform::DecodeSingleByteText(field);
    const QString pairs = platform::DecodePairText(field);
    // No decoder makes more characters than it was given bytes.
    if (twoByte.size() > qsizetype(size) || oneByte.size() > qsizetype(size) ||
        pairs.size() > qsizetype(size))
        __builtin_trap();

    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString ansi = platform::DecodeAnsi(bytes);
    const QByteArray back = platform::EncodeAnsi(ansi);
    // Whatever was decoded encodes again, and a second round changes nothing.
    if (platform::EncodeAnsi(platform::DecodeAnsi(back)) != back)
        __builtin_trap();
    const QByteArray limited = platform::EncodeAnsiLimited(twoByte, int(size % 64));
    if (limited.size() > 2 * qsizetype(size % 64))
        __builtin_trap();
    if (const auto single = platform::EncodeSingleByteText(oneByte)) {
        if (platform::DecodeSingleByteText(
                reinterpret_cast<const std::uint8_t*>(single->constData()),
                std::size_t(single->size())) != oneByte)
            __builtin_trap();
    }
    return 0;
}
