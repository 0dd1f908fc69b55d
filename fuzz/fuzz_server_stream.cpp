// The server's handling of one connection: a fresh server on a loopback port, one connection
// that sends the input and then closes its sending side, and the server's answers read and
// thrown away until the server has closed the connection.
#include "FuzzSupport.h"
#include "server/GameServer.h"
#include "server/base/ServerLog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tolvane;
using namespace tolvane::server;
using namespace tolvane::server::base;

namespace
{

constexpr std::size_t MaxBytes = 32 * 272; // fits the kernel's buffers: one send never blocks

void Drain(int fd)
{
    char buffer[4096];
    while (::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    PrepareFuzzEnvironment();
    FuzzApplication(argc, argv);
    ServerLog::SetEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > MaxBytes)
        return 0;
    ServerOptions o;
    o.port = 0;
    o.seed = 5;
    o.botDelayMs = 0; // bots answer at once, so a hand moves as far as the input takes it
    o.turnSeconds = 255;
    auto server = std::make_unique<GameServer>(o);
    QString error;
    if (!server->start(&error))
        __builtin_trap();

    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(server->port());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)
        __builtin_trap();
    if (size > 0 && ::send(fd, data, size, 0) != ssize_t(size))
        __builtin_trap();
    ::shutdown(fd, SHUT_WR);

    const QDeadlineTimer deadline(10000);
    while (!(server->acceptedCount() == 1 && server->connectionCount() == 0)) {
        if (deadline.hasExpired())
            __builtin_trap(); // the server never let go of the connection
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        Drain(fd);
    }
    const linger reset{1, 0}; // no TIME_WAIT left behind by a run of many thousands
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(fd);
    server.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
