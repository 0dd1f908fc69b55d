// Kept hands are stored compressed: a hand file is some 23 KB of packets that repeat, and zlib
// makes it under 2 KB. Hands kept before are plain hand files and read as they are.
#pragma once

#include "server/storage/Namespace.h"

#include <QByteArray>

namespace tolvane::server::storage
{

namespace HandFilePacking
{

// Eight bytes before the zlib stream (Qt's qCompress: a 4-byte length, then zlib).
inline constexpr char Magic[] = "TOLVZLIB";

QByteArray Pack(const QByteArray& handFile);
// The hand file again; a plain one (or anything else) comes back as it is, for the hand file's
// own reader to accept or refuse.
QByteArray Unpack(const QByteArray& stored);

} // namespace HandFilePacking

} // namespace tolvane::server::storage
