// A packet's single-byte text field as its bytes, up to the first zero: what a login's account
// and credential are compared as, with no codec in between.
#pragma once

#include "wire/Packet.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace wire
{

inline QByteArray RawText(const Packet& p, std::size_t offset, std::size_t width)
{
    QByteArray out;
    for (std::uint8_t b : p.Field(offset, width)) {
        if (b == 0)
            break;
        out.append(char(b));
    }
    return out;
}

} // namespace wire
