/*
 * Wraps one SSL object that is fed and drained through in-memory BIOs. The caller pushes socket
 * bytes in with receive and drives handshake until established. It then calls decrypt for
 * plaintext and encrypt for outgoing data, and takeOutput moves the ciphertext OpenSSL produced to
 * the socket. fail turns OpenSSL results into Ok, Closed or Failed and records the failure text.
 */
#include "server/base/TlsChannel.h"

#include "server/base/Namespace.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

namespace tolvane::server::base
{

TlsChannel::TlsChannel(ssl_st* ssl) : ssl_(ssl)
{
    BIO* in = BIO_new(BIO_s_mem());
    BIO* out = BIO_new(BIO_s_mem());
    // An empty input buffer means "wait for more", never the end of the stream.
    BIO_set_mem_eof_return(in, -1);
    BIO_set_mem_eof_return(out, -1);
    // SSL_set_bio hands both BIOs to the SSL object, so SSL_free in the destructor releases them
    // too. Accept state makes this the server side.
    SSL_set_bio(ssl_, in, out);
    SSL_set_accept_state(ssl_);
}

TlsChannel::~TlsChannel()
{
    SSL_free(ssl_);
}

TlsChannel::Result TlsChannel::receive(const std::uint8_t* data, std::size_t size)
{
    if (!established_) {
        handshakeBytes_ += size;
        // Counted before writing, so the chunk that crosses the limit is never buffered; once the
        // handshake is over, no limit applies.
        if (handshakeBytes_ > MaxHandshakeBytes) {
            failure_ = QStringLiteral("more than %1 bytes before the TLS handshake ended")
                           .arg(MaxHandshakeBytes);
            return Result::Failed;
        }
    }
    if (size > 0 && BIO_write(SSL_get_rbio(ssl_), data, int(size)) != int(size)) {
        failure_ = QStringLiteral("out of memory");
        return Result::Failed;
    }
    return Result::Ok;
}

TlsChannel::Result TlsChannel::fail(int code, int ret)
{
    const int reason = SSL_get_error(ssl_, ret);
    // Wanting more input or output only means waiting for the next receive; it is not an error.
    if (reason == SSL_ERROR_WANT_READ || reason == SSL_ERROR_WANT_WRITE)
        return Result::Ok;
    // The peer sent close_notify.
    if (reason == SSL_ERROR_ZERO_RETURN)
        return Result::Closed;
    const unsigned long error = ERR_get_error();
    ERR_clear_error();
    if (error != 0) {
        char text[256];
        ERR_error_string_n(error, text, sizeof text);
        failure_ = QString::fromLatin1(text);
    } else {
        failure_ = QStringLiteral("TLS error %1 (%2)").arg(reason).arg(code);
    }
    return Result::Failed;
}

TlsChannel::Result TlsChannel::handshake()
{
    if (established_)
        return Result::Ok;
    ERR_clear_error();
    const int ret = SSL_do_handshake(ssl_);
    if (ret == 1) {
        established_ = true;
        return Result::Ok;
    }
    return fail(1, ret);
}

TlsChannel::Result TlsChannel::decrypt(std::vector<std::uint8_t>& plain)
{
    ERR_clear_error();
    for (;;) {
        const std::size_t at = plain.size();
        plain.resize(at + 4096);
        std::size_t got = 0;
        // Reads until OpenSSL has nothing more to give. The usual exit is WANT_READ on an empty
        // input buffer, which fail turns into Ok with everything decrypted already appended.
        const int ret = SSL_read_ex(ssl_, plain.data() + at, 4096, &got);
        plain.resize(at + got);
        if (ret != 1)
            return fail(2, ret);
    }
}

void TlsChannel::encrypt(const std::uint8_t* data, std::size_t size)
{
    std::size_t written = 0;
    // A memory buffer takes everything; a failure here leaves the peer short of a packet, and
    // the connection's next read reports why.
    if (SSL_write_ex(ssl_, data, size, &written) != 1)
        ERR_clear_error();
}

void TlsChannel::shutdown()
{
    if (established_) {
        // Queues close_notify into the output buffer; takeOutput must still be called to send it.
        SSL_shutdown(ssl_);
        ERR_clear_error();
    }
}

void TlsChannel::takeOutput(QByteArray& out)
{
    BIO* bio = SSL_get_wbio(ssl_);
    const long pending = long(BIO_ctrl_pending(bio));
    if (pending <= 0)
        return;
    const qsizetype at = out.size();
    out.resize(at + pending);
    const int got = BIO_read(bio, out.data() + at, int(pending));
    out.resize(at + (got > 0 ? got : 0));
}

bool TlsChannel::resumed() const
{
    return SSL_session_reused(ssl_) == 1;
}

} // namespace tolvane::server::base
