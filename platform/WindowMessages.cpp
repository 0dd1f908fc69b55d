/*
 * Carries Windows-style window messages between this user's processes over local sockets, one per
 * window caption, in a directory only the user may write. FindWindowA probes a caption's socket,
 * and PostMessageA and SendMessageA each connect anew and write one fixed-size little-endian
 * record. Each connection first checks that both the socket file and the listening process belong
 * to the effective user.
 */
#include "platform/WindowMessages.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QtEndian>
#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Another user's socket in a shared directory must not pass for one of our windows.
bool socketOwnedByUs(const QString& path)
{
    struct stat st {
    };
    // lstat, not stat, so a symlink to another user's socket is refused rather than followed.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid();
}

// The listener itself must be of our user too: a socket file can be ours while another user's
// program answers on it.
bool peerIsUs(const QLocalSocket& socket)
{
    struct ucred cred {
    };
    socklen_t len = sizeof cred;
    // SO_PEERCRED gives the credentials of the process that created the listening socket.
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) ==
               0 &&
           cred.uid == ::geteuid();
}

bool connectNow(QLocalSocket& socket, const QString& path, QIODevice::OpenMode mode)
{
    if (!socketOwnedByUs(path))
        return false;
    socket.connectToServer(path, mode);
    if (!socket.waitForConnected(WindowConnectTimeoutMs))
        return false;
    if (!peerIsUs(socket)) {
        socket.abort();
        return false;
    }
    return true;
}

bool privateDirectory(const QString& dir, QString* why)
{
    struct stat st {
    };
    // A directory writable by group or others (mode bits 022) fails, so 0700 and 0755 pass but
    // 0775 does not.
    const bool ok = ::lstat(QFile::encodeName(dir).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
                    st.st_uid == ::geteuid() && (st.st_mode & 022) == 0;
    if (!ok && why)
        *why = QStringLiteral("the window-message directory %1 is not a directory of this user "
                              "alone")
                   .arg(dir);
    return ok;
}

bool deliver(const WindowHandle& window, quint32 msg, quint32 wParam, quint32 lParam)
{
    if (!window.valid())
        return false;
    QLocalSocket socket;
    if (!connectNow(socket, window.path, QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = encodeWindowMessage(msg, wParam, lParam);
    // A short write counts as failure; the loop below then waits for every byte to leave, all
    // within one deadline.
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

QString windowMessageDir(QString* why)
{
    QString dir;
    // TOLVANE_IPC_DIR wins over XDG_RUNTIME_DIR, and the first non-empty one is taken.
    for (const char* name : {"TOLVANE_IPC_DIR", "XDG_RUNTIME_DIR"}) {
        dir = qEnvironmentVariable(name);
        if (!dir.isEmpty())
            break;
    }
    // /tmp is everyone's: a directory of our own there, never names shared by all.
    if (dir.isEmpty())
        dir = QStringLiteral("/tmp/tolvane-%1").arg(::geteuid());
    // An existing directory makes mkdir fail with EEXIST, which is not an error; the owner and
    // mode check below decides either way.
    if (::mkdir(QFile::encodeName(dir).constData(), 0700) != 0 && errno == ENOENT)
        QDir().mkpath(dir); // a test's or a session's directory whose parents are missing too
    return privateDirectory(dir, why) ? dir : QString();
}

QString windowSocketPath(const QString& caption)
{
    const QString dir = windowMessageDir();
    // The caption is hex-encoded UTF-8, so any caption gives a name of hex digits only: "ab" gives
    // win-6162.
    return dir.isEmpty()
               ? QString()
               : dir + QStringLiteral("/win-") + QString::fromLatin1(caption.toUtf8().toHex());
}

QByteArray encodeWindowMessage(quint32 msg, quint32 wParam, quint32 lParam)
{
    // Each field takes four little-endian bytes at offsets 0, 4 and 8, so msg 0x10 starts the
    // record with 10 00 00 00.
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
    // The probe only shows that someone answers; the handle keeps the path, not the connection.
    socket.abort();
    return {path};
}

bool PostMessageA(const WindowHandle& window, quint32 msg, quint32 wParam, quint32 lParam)
{
    return deliver(window, msg, wParam, lParam);
}

bool SendMessageA(const WindowHandle& window, quint32 msg, quint32 wParam, quint32 lParam)
{
    // Works the same as posting: the call returns once the bytes are written, without waiting for
    // the window to handle them.
    return deliver(window, msg, wParam, lParam);
}
