// One client's TCP connection: cuts the stream into 272-byte packets and stamps the
// per-connection session token into everything it sends. It reads and writes its descriptor
// itself when the server's poller says so.
#pragma once

#include "server/base/Namespace.h"
#include "server/base/ThrottledLog.h"
#include "server/loop/Deadline.h"
#include "server/loop/Poller.h"
#include "wire/Packet.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <array>
#include <memory>
#include <vector>

namespace tolvane::server::base
{

class TlsChannel;
class TlsContext;

inline constexpr qint64 PacketBytes = qint64(wire::PacketSize);

class ClientConnection : public QObject, private tolvane::server::loop::Poller::Handler
{
    Q_OBJECT
public:
    // Takes over fd, a connected TCP socket, and watches it with poller (which must outlive it);
    // its login deadline runs on clock. With tls the peer must begin with a TLS handshake
    // (bounded by the login deadline and TlsChannel::MaxHandshakeBytes); without it a TLS hello
    // is refused with an alert.
    ClientConnection(int fd, tolvane::server::loop::Poller* poller,
                     tolvane::server::loop::Clock& clock, const TlsContext* tls = nullptr,
                     QObject* parent = nullptr);

    static constexpr int PacketsPerTurn = 16; // handled before others get their turn
    // A close waits this long for the peer to read what is queued, then drops it.
    static constexpr int FlushDeadlineMs = 3000;
    // Unacknowledged data older than this ends the connection in the kernel, also while the
    // loop is not looking.
    static constexpr int UserTimeoutMs = 30000;
    ~ClientConnection() override;

    void send(const wire::Packet& packet);
    // Sends what is queued, then closes; closed() follows, at the latest FlushDeadlineMs later.
    void closeAfterFlush();
    // Closes, dropping what waits to be sent; closed() follows before it returns, or, when asked
    // while some connection handles a batch of packets, as soon as that batch is over.
    void abort();
    bool isOpen() const { return open_; }
    quint16 token() const { return token_; }
    // A reconnect carries on the session of the connection it replaces, token included.
    void adoptToken(quint16 token) { token_ = token; }
    QString peer() const { return peer_; }
    QHostAddress address() const { return address_; }
    // Came in on the TLS port and has finished its handshake.
    bool isEncrypted() const;
    // A peer that stops reading is dropped once this many packets wait to be sent to it.
    void setSendLimit(int packets);
    bool overflowed() const { return overflowed_; }
    // Bytes queued that the kernel has not taken yet.
    qsizetype unsentBytes() const { return unsent_.size(); }
    // Logs something this peer did wrong, at a rate the peer cannot raise.
    void logIgnored(const QString& line);
    // Closes the connection unless stopLoginDeadline() is called within ms: once the login is
    // seated, or waits for the server's own work.
    void startLoginDeadline(int ms);
    void stopLoginDeadline();

signals:
    void packetReceived(ClientConnection* connection, const wire::Packet& packet);
    // Once, when the close begins (a flush may still follow): the connection counts no more.
    void closing(ClientConnection* connection);
    void closed(ClientConnection* connection);
    // A peer on the TLS port spoke plain packets: what is sent to it now goes in the clear, for
    // a refusal it can read, and it is to be closed.
    void spokePlain(ClientConnection* connection);

private:
    void onReady(std::uint32_t events) override;
    void readSome();
    // recvmsg into data; the kernel's arrival time of the bytes into arrivalNs.
    std::int64_t receive(std::uint8_t* data, std::size_t size, std::int64_t* arrivalNs);
    // The packets of data (which begins with what partial_ kept), each emitted; keeps what is
    // left of the last.
    void deliver(const std::uint8_t* data, std::size_t size, std::int64_t arrivalNs);
    void readTls();
    // Refuses what the first bytes say is the other port's kind; true when it did.
    bool refusedWrongPort(const std::uint8_t* data, std::size_t size);
    void failTls(const QString& why);
    void sendTlsOutput();
    void write(const char* bytes, qint64 size);
    void flush();
    void watch();
    void finish();
    void dropForOverflow();
    void announceClosing();

    int fd_;
    tolvane::server::loop::Poller* poller_;
    QHostAddress address_;
    qint64 bytesPerPacket_ = PacketBytes; // on the wire: a TLS record adds its overhead
    qint64 sendLimitBytes_ = 256 * PacketBytes;
    bool overflowed_ = false;
    bool finishing_ = false; // closed() is on its way
    bool deferred_ = false;  // finish() waits for the batch being handled to end
    bool flushing_ = false;  // closing once what waits has been sent
    bool failed_ = false;    // the kernel refused a send: the connection is gone
    ThrottledLog log_;
    std::array<std::uint8_t, wire::PacketSize> partial_{}; // a packet cut between reads
    int partialBytes_ = 0;
    QByteArray unsent_; // what the kernel did not take yet
    quint16 token_;
    QString peer_;
    bool open_ = true;
    bool closingAnnounced_ = false;
    bool reading_ = true; // off once a close is under way
    bool firstRead_ = true;
    bool tlsPort_ = false;
    std::unique_ptr<TlsChannel> tls_;
    tolvane::server::loop::Deadline loginDeadline_;
    tolvane::server::loop::Deadline flushDeadline_;
};

} // namespace tolvane::server::base
