// One connection's TLS state on memory buffers: the connection reads and writes its socket itself
// (on the server's poller), and hands the bytes through here. No thread, no blocking call.
#pragma once

#include "server/base/Namespace.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

struct ssl_st;

namespace tolvane::server::base
{

class TlsChannel
{
public:
    // What a peer may send before its handshake is over: a hello and a finish are far less, so
    // more is a flood.
    static constexpr std::size_t MaxHandshakeBytes = 16 * 1024;
    // What TLS adds to each record (header, explicit nonce or type byte, tag).
    static constexpr std::size_t RecordOverhead = 29;

    explicit TlsChannel(ssl_st* ssl); // takes it
    ~TlsChannel();
    TlsChannel(const TlsChannel&) = delete;
    TlsChannel& operator=(const TlsChannel&) = delete;

    enum class Result { Ok, Closed, Failed };
    // Bytes from the socket. Before the handshake is over, more than MaxHandshakeBytes fails.
    Result receive(const std::uint8_t* data, std::size_t size);
    // Drives the handshake on with what was received; Ok while it goes on or once it is over.
    Result handshake();
    bool established() const { return established_; }
    // Appends what was received and could be decrypted to plain.
    Result decrypt(std::vector<std::uint8_t>& plain);
    void encrypt(const std::uint8_t* data, std::size_t size);
    // Tells the peer the connection ends (close_notify).
    void shutdown();
    // Moves what waits to be sent to the socket onto the end of out.
    void takeOutput(QByteArray& out);
    // Why the last call failed, for the log.
    QString failure() const { return failure_; }
    bool resumed() const;

private:
    Result fail(int code, int ret);

    ssl_st* ssl_;
    bool established_ = false;
    std::size_t handshakeBytes_ = 0;
    QString failure_;
};

} // namespace tolvane::server::base
