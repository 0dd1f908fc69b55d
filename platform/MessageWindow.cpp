#include "platform/MessageWindow.h"

#include "platform/VirtualKeys.h"
#include "platform/WindowMessages.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

bool peerIsSameUser(qintptr fd)
{
    struct ucred cred {
    };
    socklen_t len = sizeof cred;
    if (::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::geteuid();
}

QString systemError(const char* what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(strerror(errno)));
}

} // namespace

MessageWindow::MessageWindow(QObject* parent) : QObject(parent)
{
    proc_ = [this](quint32 msg, quint32 wParam, quint32 lParam) {
        defaultProc(msg, wParam, lParam);
    };
}

MessageWindow::~MessageWindow()
{
    close();
}

bool MessageWindow::listen(const QString& caption, QWidget* mainWindow)
{
    close();
    anotherInstance_ = false;
    error_.clear();
    caption_ = caption;
    mainWindow_ = mainWindow;

    QString unsafe;
    const QString dir = windowMessageDir(&unsafe);
    if (dir.isEmpty()) {
        error_ = unsafe;
        return false;
    }
    const QString path = windowSocketPath(caption);

    // The lock settles who owns the caption when several programs start together; the
    // kernel drops it when its holder dies, so a crashed program never blocks the next.
    const QByteArray lockPath = QFile::encodeName(path + QStringLiteral(".lock"));
    lockFd_ = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0) {
        error_ = systemError("cannot open the window lock");
        return false;
    }
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        anotherInstance_ = errno == EWOULDBLOCK;
        error_ = anotherInstance_ ? QStringLiteral("another window answers as %1").arg(caption)
                                  : systemError("cannot lock the window lock");
        releaseLock();
        return false;
    }

    server_ = new QLocalServer(this);
    connect(server_, &QLocalServer::newConnection, this, &MessageWindow::acceptPending);
    // Only our own user may connect: the socket is created without group or other access.
    const mode_t oldMask = ::umask(077);
    bool ok = server_->listen(path);
    if (!ok && server_->serverError() == QAbstractSocket::AddressInUseError) {
        // A program that does not take the lock may still be answering there.
        if (FindWindowA(caption)) {
            anotherInstance_ = true;
        } else {
            QLocalServer::removeServer(path);
            ok = server_->listen(path);
        }
    }
    ::umask(oldMask);
    if (!ok) {
        error_ = anotherInstance_ ? QStringLiteral("another window answers as %1").arg(caption)
                                  : server_->errorString();
        close();
        return false;
    }
    return true;
}

void MessageWindow::close()
{
    if (server_) {
        // This may run inside a connection's own signal (a procedure closing the window),
        // so the server and its connections are deleted later, with our slots cut off now.
        server_->close();
        server_->disconnect(this);
        for (QLocalSocket* socket : partial_.keys())
            socket->disconnect(this);
        partial_.clear();
        server_->setParent(nullptr);
        server_->deleteLater();
        server_ = nullptr;
    }
    releaseLock();
}

bool MessageWindow::isListening() const
{
    return server_ && server_->isListening();
}

MessageWindow::MessageProc MessageWindow::setMessageProc(MessageProc proc)
{
    MessageProc previous = std::move(proc_);
    proc_ = std::move(proc);
    return previous;
}

void MessageWindow::defaultProc(quint32 msg, quint32 wParam, quint32)
{
    QWidget* window = mainWindow_;
    if (msg != WM_SYSCOMMAND || !window)
        return;
    // The low four bits of a system command belong to the system (0xF012 is a move).
    switch (wParam & 0xFFF0) {
    case SC_RESTORE:
        if (window->isMinimized())
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        else
            window->setWindowState(Qt::WindowNoState);
        window->show();
        window->raise();
        window->activateWindow();
        break;
    case SC_MINIMIZE:
        window->showMinimized();
        break;
    default:
        break;
    }
}

void MessageWindow::acceptPending()
{
    while (server_ && server_->hasPendingConnections()) {
        QLocalSocket* socket = server_->nextPendingConnection();
        if (!peerIsSameUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        partial_.insert(socket, {});
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            QPointer<MessageWindow> self(this);
            readFrom(socket);
            if (!self || !partial_.remove(socket))
                return;
            socket->deleteLater();
        });
        readFrom(socket);
    }
}

void MessageWindow::readFrom(QLocalSocket* socket)
{
    // A procedure may run an event loop (or close this window) while it handles a message,
    // so the socket and this object are checked again after every dispatch, and a message
    // leaves the buffer before it is handled.
    QPointer<MessageWindow> self(this);
    QPointer<QLocalSocket> guard(socket);
    for (;;) {
        if (!self || !guard)
            return;
        auto it = partial_.find(socket);
        if (it == partial_.end())
            return;
        it->append(socket->readAll());
        if (it->size() < WindowMessageSize)
            return;
        const char* data = it->constData();
        const quint32 msg = qFromLittleEndian<quint32>(data);
        const quint32 wParam = qFromLittleEndian<quint32>(data + 4);
        const quint32 lParam = qFromLittleEndian<quint32>(data + 8);
        it->remove(0, WindowMessageSize);
        dispatch(msg, wParam, lParam);
    }
}

void MessageWindow::dispatch(quint32 msg, quint32 wParam, quint32 lParam)
{
    QPointer<MessageWindow> self(this);
    emit messageReceived(msg, wParam, lParam);
    if (!self)
        return;
    if (msg == WM_SYSCOMMAND) {
        defaultProc(msg, wParam, lParam);
        return;
    }
    if (msg == WM_KEYDOWN) {
        platform::PressVirtualKey(mainWindow_, wParam);
        return;
    }
    // A copy: the procedure may replace itself while it runs.
    const MessageProc proc = proc_;
    if (proc)
        proc(msg, wParam, lParam);
}

void MessageWindow::releaseLock()
{
    if (lockFd_ >= 0) {
        ::close(lockFd_);
        lockFd_ = -1;
    }
}
