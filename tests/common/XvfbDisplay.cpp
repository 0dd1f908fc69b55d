/*
 * Forks an Xvfb that reports its display number through a pipe, and ends it when the object goes.
 * Start reads that number one byte at a time until a newline, and keeps the child's pid so the
 * destructor can terminate and reap it.
 */
#include "XvfbDisplay.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

XvfbDisplay::~XvfbDisplay()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

QString XvfbDisplay::Start()
{
    int fds[2];
    if (::pipe(fds) != 0) {
        error_ = QStringLiteral("no pipe");
        return {};
    }
    // The write end's number is passed as text for -displayfd; the child inherits that descriptor
    // across exec.
    const std::string fd = std::to_string(fds[1]);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // An Xvfb never outlives a test that crashed.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
                 "1024x768x24", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    // When the fork failed there is no child, so the read end is closed and pid_ stays -1.
    if (pid < 0) {
        ::close(fds[0]);
        error_ = QStringLiteral("fork failed");
        return {};
    }
    pid_ = pid;
    // Xvfb writes the display number once it listens; EOF means it ended.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (number.empty() || number.back() != '\n') {
        // Waits up to 20 s for each byte. A timeout or a poll error ends the read.
        if (::poll(&p, 1, 20000) <= 0)
            break;
        char c;
        const ssize_t n = ::read(fds[0], &c, 1);
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        number += c;
    }
    ::close(fds[0]);
    if (number.empty() || number.back() != '\n') {
        error_ = QStringLiteral("Xvfb did not start (is it installed?)");
        return {};
    }
    // Drops the newline: "1\n" becomes ":1".
    number.pop_back();
    return QLatin1Char(':') + QString::fromStdString(number);
}
