/*
 * Starts the client detached and then watches its pid until it is gone, through a pidfd notifier,
 * a 250 ms kill(pid, 0) poll, or a queued call when the pid has already vanished. Every route ends
 * in finish, which clears the pid before emitting ended, so a second route or a later start sees
 * no running client.
 */
#include "hall/ClientProcess.h"

#include "hall/Namespace.h"

#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

namespace tolvane::hall
{

ClientProcess::ClientProcess(QObject* parent) : QObject(parent)
{
    poll_.setInterval(250);
    connect(&poll_, &QTimer::timeout, this, [this] {
        // Signal 0 only tests the pid; only ESRCH counts as gone, so a refusal such as EPERM keeps
        // the poll going.
        if (pid_ > 0 && ::kill(pid_t(pid_), 0) != 0 && errno == ESRCH)
            finish();
    });
}

ClientProcess::~ClientProcess()
{
    // Deliberately leaves the client running.
    stopWatching();
}

bool ClientProcess::start(const QString& program, const QStringList& arguments, QString& error)
{
    if (isRunning()) {
        error = QStringLiteral("the client is already running (pid %1)").arg(pid_);
        return false;
    }
    const QFileInfo info(program);
    if (!info.isFile() || !info.isExecutable()) {
        error = QStringLiteral("no client program at %1").arg(program);
        return false;
    }
    QProcess process;
    process.setProgram(info.absoluteFilePath());
    process.setArguments(arguments);
    process.setWorkingDirectory(info.absolutePath());
    qint64 pid = 0;
    if (!process.startDetached(&pid) || pid <= 0) {
        error = QStringLiteral("cannot start %1").arg(program);
        return false;
    }
    pid_ = pid;
    // A detached process is not our child, so its end is watched through a pidfd, or by
    // polling where the kernel has none. An early exit simply fails the open.
    pidFd_ = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (pidFd_ >= 0) {
        notifier_ = new QSocketNotifier(pidFd_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &ClientProcess::finish);
    } else if (errno == ESRCH) {
        // Queued rather than called, so ended comes after start has returned true.
        QTimer::singleShot(0, this, &ClientProcess::finish);
    } else {
        poll_.start();
    }
    return true;
}

void ClientProcess::stopWatching()
{
    poll_.stop();
    if (notifier_) {
        notifier_->setEnabled(false);
        // deleteLater because finish, and so this, can run inside that notifier's own activated
        // signal.
        notifier_->deleteLater();
        notifier_ = nullptr;
    }
    if (pidFd_ >= 0) {
        ::close(pidFd_);
        pidFd_ = -1;
    }
}

void ClientProcess::finish()
{
    if (pid_ <= 0)
        return;
    const qint64 pid = pid_;
    pid_ = 0;
    stopWatching();
    emit ended(pid);
}

} // namespace tolvane::hall
