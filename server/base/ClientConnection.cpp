#include "server/base/ClientConnection.h"

#include "server/base/MetricsRegistry.h"
#include "server/base/Namespace.h"
#include "server/base/ServerLog.h"
#include "server/base/TlsChannel.h"
#include "server/base/TlsContext.h"
#include "server/base/TurnLatency.h"
#include "server/loop/SteadyClock.h"
#include "wire/Commands.h"

#include <QPointer>
#include <QRandomGenerator>
#include <array>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tolvane::server::base
{

namespace
{

QHostAddress PeerOf(int fd, quint16* port)
{
    sockaddr_storage a{};
    socklen_t size = sizeof a;
    *port = 0;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0)
        return {};
    if (a.ss_family == AF_INET)
        *port = ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
    else if (a.ss_family == AF_INET6)
        *port = ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
    return QHostAddress(reinterpret_cast<const sockaddr*>(&a));
}

bool WouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

// A TLS record of the handshake kind, as every TLS client begins; a packet begins with zeros.
bool LooksLikeTls(const std::uint8_t* data, std::size_t size)
{
    return size > 0 && data[0] == 0x16 && (size < 2 || data[1] == 0x03);
}

// A fatal handshake_failure alert: what a TLS client understands as "not here".
constexpr char RefusalAlert[] = {0x15, 0x03, 0x01, 0x00, 0x02, 0x02, 0x28};

} // namespace

ClientConnection::ClientConnection(int fd, tolvane::server::loop::Poller* poller,
                                   tolvane::server::loop::Clock& clock, const TlsContext* tls,
                                   QObject* parent)
    : QObject(parent), fd_(fd), poller_(poller), tlsPort_(tls != nullptr), loginDeadline_(clock),
      flushDeadline_(clock)
{
    if (tls) {
        if (ssl_st* ssl = tls->newSession())
            tls_ = std::make_unique<TlsChannel>(ssl);
        bytesPerPacket_ = PacketBytes + qint64(TlsChannel::RecordOverhead);
        sendLimitBytes_ = 256 * bytesPerPacket_;
    }
    // Never zero, so a client that echoes zeros is told apart from one that echoes the token.
    token_ = static_cast<quint16>(1 + QRandomGenerator::system()->bounded(65535));
    quint16 port = 0;
    address_ = PeerOf(fd_, &port);
    peer_ = address_.toString() + QLatin1Char(':') + QString::number(port);
    const int on = 1;
    // Small packets that each matter now; the kernel's receive time stamp tells how long a play
    // waited before it was read.
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::setsockopt(fd_, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    const unsigned int userTimeout = UserTimeoutMs;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeout, sizeof userTimeout);
    loginDeadline_.onExpiry([this] {
        ServerLog::Write(QStringLiteral("%1: no login in time, closing").arg(peer_));
        MetricsRegistry::Global().add("tolvane_drops_total", "login_deadline");
        closeAfterFlush();
    });
    // A peer that never reads would otherwise keep a closing connection, and its descriptor,
    // for good.
    flushDeadline_.onExpiry([this] {
        MetricsRegistry::Global().add("tolvane_drops_total", "flush_deadline");
        abort();
    });
    if (!poller_->add(fd_, this, true, false)) {
        failed_ = true;
        reading_ = false;
        QMetaObject::invokeMethod(this, &ClientConnection::abort, Qt::QueuedConnection);
    }
}

ClientConnection::~ClientConnection()
{
    tls_.reset();
    if (fd_ >= 0) {
        poller_->remove(fd_);
        ::close(fd_);
    }
}

void ClientConnection::startLoginDeadline(int ms)
{
    loginDeadline_.start(ms);
}

void ClientConnection::setSendLimit(int packets)
{
    sendLimitBytes_ = static_cast<qint64>(packets) * bytesPerPacket_;
    // The kernel's own buffer is bounded the same way, so that what one peer leaves unread
    // stays small wherever it waits.
    const int bytes = static_cast<int>(sendLimitBytes_);
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
}

void ClientConnection::stopLoginDeadline()
{
    loginDeadline_.stop();
}

void ClientConnection::send(const wire::Packet& packet)
{
    if (!open_ || overflowed_ || flushing_ || failed_ || deferred_)
        return;
    if (tlsPort_ && !isEncrypted() && tls_)
        return; // nothing goes out before the handshake is over
    if (unsent_.size() + bytesPerPacket_ > sendLimitBytes_)
        flush();
    if (unsent_.size() + bytesPerPacket_ > sendLimitBytes_) {
        // The kernel's buffer is full too, so the peer has stopped reading. Nothing more is
        // queued; the drop itself waits for the event loop, as the caller may be in the
        // middle of a broadcast.
        overflowed_ = true;
        reading_ = false;
        watch(); // no more reads: their readiness would wake the loop until the drop
        ServerLog::Write(QStringLiteral("%1: not reading, send buffer full, dropping").arg(peer_));
        QMetaObject::invokeMethod(this, &ClientConnection::dropForOverflow, Qt::QueuedConnection);
        return;
    }
    wire::Packet stamped = packet;
    wire::WriteToken(stamped, {std::uint8_t(token_ & 0xFF), std::uint8_t(token_ >> 8)});
    if (tls_) {
        tls_->encrypt(stamped.data(), wire::PacketSize);
        sendTlsOutput();
        return;
    }
    write(reinterpret_cast<const char*>(stamped.data()), PacketBytes);
}

bool ClientConnection::isEncrypted() const
{
    return tls_ && tls_->established();
}

// Straight to the kernel while nothing waits, else behind what does.
void ClientConnection::write(const char* bytes, qint64 size)
{
    if (failed_ || size <= 0)
        return;
    qint64 sent = 0;
    if (unsent_.isEmpty()) {
        const ssize_t n = ::send(fd_, bytes, std::size_t(size), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            sent = n;
        } else if (n < 0 && !WouldBlock(errno)) {
            // The peer is gone; the poller reports the error and the connection closes then.
            failed_ = true;
            return;
        }
    }
    if (sent < size) {
        const bool wasEmpty = unsent_.isEmpty();
        unsent_.append(bytes + sent, size - sent);
        if (wasEmpty)
            watch();
    }
}

void ClientConnection::sendTlsOutput()
{
    QByteArray out;
    tls_->takeOutput(out);
    write(out.constData(), out.size());
}

// Hands what waits to the kernel, as much as it takes.
void ClientConnection::flush()
{
    qsizetype done = 0;
    while (done < unsent_.size()) {
        const ssize_t n = ::send(fd_, unsent_.constData() + done,
                                 std::size_t(unsent_.size() - done), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && !WouldBlock(errno))
            failed_ = true;
        break;
    }
    unsent_.remove(0, done);
    if (unsent_.isEmpty())
        unsent_.squeeze();
    if (done > 0 && unsent_.isEmpty())
        watch();
}

// Read readiness while reading, write readiness while something waits to be sent.
void ClientConnection::watch()
{
    if (fd_ >= 0)
        poller_->modify(fd_, reading_, !unsent_.isEmpty());
}

void ClientConnection::onReady(std::uint32_t events)
{
    if (!open_)
        return;
    if (events & EPOLLOUT) {
        flush();
        if (flushing_ && (unsent_.isEmpty() || failed_)) {
            finish();
            return;
        }
    }
    if (reading_ && (events & (EPOLLIN | EPOLLHUP | EPOLLERR))) {
        readSome();
        return;
    }
    if (events & (EPOLLHUP | EPOLLERR))
        finish();
}

// A few packets per turn of the event loop, so that one peer sending as fast as it can does not
// keep the others waiting; the rest waits in the kernel, and then the peer's sending stalls.
// What the peer sent before it closed still counts.
void ClientConnection::readSome()
{
    if (tls_) {
        readTls();
        return;
    }
    // The batch is this call's own: handling it may close other connections, and what they
    // read then must never be taken for this peer's packets.
    constexpr std::size_t size = std::size_t(PacketsPerTurn) * wire::PacketSize;
    std::array<std::uint8_t, size> buffer;
    std::memcpy(buffer.data(), partial_.data(), std::size_t(partialBytes_));
    std::int64_t arrivalNs = 0;
    const std::int64_t n =
        receive(buffer.data() + partialBytes_, size - std::size_t(partialBytes_), &arrivalNs);
    if (n < 0)
        return;
    if (n == 0) {
        finish();
        return;
    }
    if (refusedWrongPort(buffer.data(), std::size_t(n)))
        return;
    deliver(buffer.data(), std::size_t(partialBytes_) + std::size_t(n), arrivalNs);
}

std::int64_t ClientConnection::receive(std::uint8_t* data, std::size_t size,
                                       std::int64_t* arrivalNs)
{
    iovec part{data, size};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
    msghdr m{};
    m.msg_iov = &part;
    m.msg_iovlen = 1;
    m.msg_control = control;
    m.msg_controllen = sizeof control;
    const ssize_t n = ::recvmsg(fd_, &m, MSG_DONTWAIT);
    if (n < 0 && WouldBlock(errno))
        return -1;
    if (n <= 0)
        return 0;
    for (cmsghdr* c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
            timespec t{};
            std::memcpy(&t, CMSG_DATA(c), sizeof t);
            *arrivalNs = std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
        }
    }
    return n;
}

bool ClientConnection::refusedWrongPort(const std::uint8_t* data, std::size_t size)
{
    if (!firstRead_)
        return false;
    firstRead_ = false;
    const bool tls = LooksLikeTls(data, size);
    if (tlsPort_ && !tls) {
        // Its packets cannot be read as TLS, nor ours by it: it is told in the clear.
        tls_.reset();
        MetricsRegistry::Global().add("tolvane_tls_handshakes_total", "plain");
        logIgnored(QStringLiteral("plain packets on the TLS port, refused"));
        reading_ = false;
        watch();
        emit spokePlain(this);
        return true;
    }
    if (!tlsPort_ && tls) {
        MetricsRegistry::Global().add("tolvane_tls_handshakes_total", "wrong_port");
        logIgnored(QStringLiteral("a TLS hello on the plain port, refused"));
        write(RefusalAlert, qint64(sizeof RefusalAlert));
        closeAfterFlush();
        return true;
    }
    return false;
}

void ClientConnection::readTls()
{
    constexpr std::size_t size = std::size_t(PacketsPerTurn) * wire::PacketSize;
    std::array<std::uint8_t, size> raw;
    std::int64_t arrivalNs = 0;
    const std::int64_t n = receive(raw.data(), size, &arrivalNs);
    if (n < 0)
        return;
    if (n == 0) {
        finish();
        return;
    }
    if (refusedWrongPort(raw.data(), std::size_t(n)))
        return;
    const bool wasEstablished = tls_->established();
    if (tls_->receive(raw.data(), std::size_t(n)) != TlsChannel::Result::Ok ||
        tls_->handshake() != TlsChannel::Result::Ok) {
        failTls(tls_->failure());
        return;
    }
    if (!wasEstablished && tls_->established())
        MetricsRegistry::Global().add("tolvane_tls_handshakes_total",
                                      tls_->resumed() ? "resumed" : "full");
    // One record decrypts to at most 16 KiB: what one turn hands on stays bounded.
    std::vector<std::uint8_t> plain(partial_.begin(), partial_.begin() + partialBytes_);
    TlsChannel::Result result = TlsChannel::Result::Ok;
    if (tls_->established())
        result = tls_->decrypt(plain);
    sendTlsOutput(); // the handshake's answers, alerts, tickets
    if (result == TlsChannel::Result::Failed) {
        failTls(tls_->failure());
        return;
    }
    const QPointer<ClientConnection> self(this);
    if (plain.size() > std::size_t(partialBytes_))
        deliver(plain.data(), plain.size(), arrivalNs);
    if (self && result == TlsChannel::Result::Closed)
        finish();
}

void ClientConnection::failTls(const QString& why)
{
    if (!tls_->established())
        MetricsRegistry::Global().add("tolvane_tls_handshakes_total", "failed");
    logIgnored(QStringLiteral("TLS: %1, closing").arg(why));
    sendTlsOutput(); // the alert that says why, if OpenSSL wrote one
    reading_ = false;
    tls_.reset(); // nothing more is encrypted for a peer in error
    closeAfterFlush();
}

// data begins with what partial_ kept.
void ClientConnection::deliver(const std::uint8_t* data, std::size_t size, std::int64_t arrivalNs)
{
    const std::int64_t readNs = TurnLatency::NowNs();
    std::size_t at = 0;
    // Closes the handlers ask for wait until the batch is over; this one's own stops it.
    tolvane::server::loop::Poller* poller = poller_;
    const QPointer<ClientConnection> self(this);
    poller->beginBatch();
    while (self && open_ && reading_ && !deferred_ && size - at >= wire::PacketSize) {
        const wire::Packet packet = wire::Packet::From({data + at, wire::PacketSize});
        at += wire::PacketSize;
        TurnLatency::Handling(arrivalNs, readNs);
        emit packetReceived(this, packet);
        TurnLatency::Handled();
    }
    if (self) {
        partialBytes_ = int(size - at);
        if (partialBytes_ > 0 && partialBytes_ < int(wire::PacketSize))
            std::memcpy(partial_.data(), data + at, std::size_t(partialBytes_));
        else
            partialBytes_ = 0; // a close cut the handling short
    }
    poller->endBatch();
}

void ClientConnection::dropForOverflow()
{
    abort();
}

void ClientConnection::abort()
{
    if (!open_)
        return;
    reading_ = false;
    unsent_.clear();
    finish();
}

void ClientConnection::logIgnored(const QString& line)
{
    log_.write(peer_ + QStringLiteral(": ") + line, SteadyClock::NowMs());
}

void ClientConnection::closeAfterFlush()
{
    if (!open_ || flushing_)
        return;
    reading_ = false;
    flushing_ = true;
    announceClosing();
    if (isEncrypted()) {
        tls_->shutdown();
        sendTlsOutput();
    }
    flush();
    if (unsent_.isEmpty() || failed_) {
        finish();
    } else {
        flushDeadline_.start(FlushDeadlineMs);
        watch();
    }
}

void ClientConnection::announceClosing()
{
    if (closingAnnounced_)
        return;
    closingAnnounced_ = true;
    loginDeadline_.stop();
    emit closing(this);
}

void ClientConnection::finish()
{
    if (!open_ || finishing_)
        return;
    announceClosing();
    if (poller_->inBatch()) {
        if (!deferred_) {
            deferred_ = true;
            reading_ = false;
            poller_->afterBatch(this, [this] {
                deferred_ = false;
                finish();
            });
        }
        return;
    }
    finishing_ = true;
    if (fd_ >= 0) {
        poller_->remove(fd_);
        // Unread bytes at close would reset the connection and could cost the peer what it was
        // last sent; they are not wanted any more.
        const std::span<std::uint8_t> scratch = poller_->scratch();
        for (int i = 0; i < 4 && ::recv(fd_, scratch.data(), scratch.size(), MSG_DONTWAIT) > 0;)
            ++i;
        ::close(fd_);
        fd_ = -1;
    }
    open_ = false;
    loginDeadline_.stop();
    flushDeadline_.stop();
    emit closed(this);
}

} // namespace tolvane::server::base
