#include "platform/WindowMessages.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QtEndian>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Another user's socket in a shared directory must not pass for one of our windows.
bool socketOwnedByUs(const QString& path)
{
    struct stat st {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid();
}

bool connectNow(QLocalSocket& socket, const QString& path, QIODevice::OpenMode mode)
{
    if (!socketOwnedByUs(path))
        return false;
    socket.connectToServer(path, mode);
    return socket.waitForConnected(WindowConnectTimeoutMs);
}

bool deliver(const WindowHandle& window, quint32 msg, quint32 wParam, quint32 lParam)
{
    if (!window.valid())
        return false;
    QLocalSocket socket;
    if (!connectNow(socket, window.path, QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = encodeWindowMessage(msg, wParam, lParam);
    if (socket.write(bytes) != bytes.size())
        return false;
    QDeadlineTimer deadline(WindowWriteTimeoutMs);
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(deadline.remainingTime()))
            return false;
    }
    socket.disconnectFromServer();
    return true;
}

} // namespace

QString windowMessageDir()
{
    for (const char* name : {"TOLVANE_IPC_DIR", "XDG_RUNTIME_DIR"}) {
        const QString dir = qEnvironmentVariable(name);
        if (!dir.isEmpty())
            return dir;
    }
    return QStringLiteral("/tmp");
}

QString windowSocketPath(const QString& caption)
{
    return windowMessageDir() + QStringLiteral("/win-") +
           QString::fromLatin1(caption.toUtf8().toHex());
}

QByteArray encodeWindowMessage(quint32 msg, quint32 wParam, quint32 lParam)
{
    QByteArray bytes(WindowMessageSize, '\0');
    qToLittleEndian(msg, bytes.data());
    qToLittleEndian(wParam, bytes.data() + 4);
    qToLittleEndian(lParam, bytes.data() + 8);
    return bytes;
}

WindowHandle FindWindowA(const QString& caption)
{
    const QString path = windowSocketPath(caption);
    QLocalSocket socket;
    if (!connectNow(socket, path, QIODevice::ReadWrite))
        return {};
    socket.abort();
    return {path};
}

bool PostMessageA(const WindowHandle& window, quint32 msg, quint32 wParam, quint32 lParam)
{
    return deliver(window, msg, wParam, lParam);
}

bool SendMessageA(const WindowHandle& window, quint32 msg, quint32 wParam, quint32 lParam)
{
    return deliver(window, msg, wParam, lParam);
}
