#include "server/storage/HandFilePacking.h"

#include "server/storage/Namespace.h"

namespace tolvane::server::storage
{

namespace HandFilePacking
{

namespace
{

constexpr qsizetype MagicBytes = sizeof Magic - 1;

} // namespace

QByteArray Pack(const QByteArray& handFile)
{
    return QByteArray(Magic, MagicBytes) + qCompress(handFile, 9);
}

QByteArray Unpack(const QByteArray& stored)
{
    if (!stored.startsWith(QByteArrayView(Magic, MagicBytes)))
        return stored;
    // A damaged stream gives nothing, which the hand file's reader refuses with a reason.
    return qUncompress(stored.mid(MagicBytes));
}

} // namespace HandFilePacking

} // namespace tolvane::server::storage
