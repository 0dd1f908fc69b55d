/*
 * Turns SIGTERM, SIGINT, SIGHUP and SIGUSR1 into Qt signals by the self-pipe method. The handler
 * only writes the signal number as one byte into a process-wide pipe. A socket notifier on the
 * read end then wakes the event loop, where onReadable decodes the bytes and emits. install must
 * run before any signal is seen, and the destructor puts the default handlers back.
 */
#include "server/ops/ServerSignals.h"

#include "server/ops/Namespace.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tolvane::server::ops
{

namespace
{

int Pipe[2] = {-1, -1};

void OnSignal(int number)
{
    // errno is saved and restored because write can change it, and the interrupted code may be
    // about to read it.
    const int saved = errno;
    const char byte = static_cast<char>(number);
    // The write end is non-blocking, so a full pipe drops the byte instead of stalling inside the
    // handler.
    [[maybe_unused]] const ssize_t n = ::write(Pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

ServerSignals::ServerSignals(QObject* parent) : QObject(parent) {}

ServerSignals::~ServerSignals()
{
    for (const int number : {SIGTERM, SIGINT, SIGHUP, SIGUSR1})
        std::signal(number, SIG_DFL);
}

bool ServerSignals::install()
{
    // The pipe is shared by the whole process and is made only on the first call.
    if (Pipe[0] < 0 && ::pipe2(Pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action {
    };
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGTERM, SIGINT, SIGHUP, SIGUSR1})
        ::sigaction(number, &action, nullptr);
    notifier_ = new QSocketNotifier(Pipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ServerSignals::onReadable);
    return true;
}

void ServerSignals::onReadable()
{
    char received[64];
    ssize_t n = 0;
    // Reads until the pipe is empty, when the non-blocking read fails. Several signals queued
    // before one wakeup are therefore all handled, in order.
    while ((n = ::read(Pipe[0], received, sizeof received)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            switch (received[i]) {
            case SIGTERM:
            case SIGINT:
                emit stopRequested();
                break;
            case SIGHUP:
                emit reloadRequested();
                break;
            case SIGUSR1:
                emit reportRequested();
                break;
            default:
                break;
            }
        }
    }
}

} // namespace tolvane::server::ops
