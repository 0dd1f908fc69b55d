#include "server/base/TlsContext.h"

#include "server/base/Namespace.h"

#include <QFile>
#include <array>
#include <memory>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace tolvane::server::base
{

namespace
{

QString LastOpenSslError()
{
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return QStringLiteral("unknown error");
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return QString::fromLatin1(text);
}

// Session tickets are sealed with keys derived from the private key, so that tickets a client
// holds stay good across a restart (a storm of reconnects then resumes instead of doing a full
// handshake each) and lapse when the key is replaced.
bool SetTicketKeys(SSL_CTX* context)
{
    EVP_PKEY* key = SSL_CTX_get0_privatekey(context);
    unsigned char* der = nullptr;
    const int size = key ? i2d_PrivateKey(key, &der) : -1;
    if (size <= 0)
        return false;
    std::array<unsigned char, 96> keys{}; // name 16, HMAC 32, AES 32 (and spare)
    for (unsigned char round = 0; round < 3; ++round) {
        const std::array<unsigned char, 25> label = {'t', 'o', 'l', 'v', 'a', 'n', 'e',  ' ', 't',
                                                     'i', 'c', 'k', 'e', 't', ' ', 'k',  'e', 'y',
                                                     's', ' ', 'v', '1', ' ', '#', round};
        unsigned int length = 0;
        HMAC(EVP_sha256(), der, size, label.data(), label.size(), keys.data() + 32 * round,
             &length);
    }
    OPENSSL_clear_free(der, std::size_t(size));
    const bool ok = SSL_CTX_set_tlsext_ticket_keys(context, keys.data(), 80) == 1;
    OPENSSL_cleanse(keys.data(), keys.size());
    return ok;
}

} // namespace

TlsContext::~TlsContext()
{
    SSL_CTX_free(context_);
}

bool TlsContext::load(const QString& certificateFile, const QString& keyFile, QString* error)
{
    // OpenSSL names a missing file less clearly than this.
    for (const QString& file : {certificateFile, keyFile}) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read %1: %2").arg(file, f.errorString());
            return false;
        }
    }
    ERR_clear_error();
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_server_method()),
                                                              &SSL_CTX_free);
    if (!context) {
        *error = LastOpenSslError();
        return false;
    }
    SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION);
    // Renegotiation is a second handshake nobody needs, with no bound but ours; the buffers of an
    // idle connection are given back.
    SSL_CTX_set_options(context.get(), SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
    SSL_CTX_set_mode(context.get(), SSL_MODE_RELEASE_BUFFERS);
    // Resumption is by tickets alone, which the server keeps nothing for.
    SSL_CTX_set_num_tickets(context.get(), 1);
    SSL_CTX_set_session_cache_mode(context.get(), SSL_SESS_CACHE_OFF);
    const QByteArray certificatePath = QFile::encodeName(certificateFile);
    const QByteArray keyPath = QFile::encodeName(keyFile);
    if (SSL_CTX_use_certificate_chain_file(context.get(), certificatePath.constData()) != 1) {
        *error = QStringLiteral("certificate %1: %2").arg(certificateFile, LastOpenSslError());
        return false;
    }
    if (SSL_CTX_use_PrivateKey_file(context.get(), keyPath.constData(), SSL_FILETYPE_PEM) != 1) {
        if (ERR_GET_REASON(ERR_peek_last_error()) != X509_R_KEY_VALUES_MISMATCH) {
            *error = QStringLiteral("key %1: %2").arg(keyFile, LastOpenSslError());
            return false;
        }
    }
    if (SSL_CTX_check_private_key(context.get()) != 1) {
        *error = QStringLiteral("key %1 does not belong to the certificate %2")
                     .arg(keyFile, certificateFile);
        ERR_clear_error();
        return false;
    }
    if (!SetTicketKeys(context.get())) {
        *error = QStringLiteral("cannot derive session ticket keys: %1").arg(LastOpenSslError());
        return false;
    }
    SSL_CTX_free(context_);
    context_ = context.release();
    return true;
}

ssl_st* TlsContext::newSession() const
{
    return context_ ? SSL_new(context_) : nullptr;
}

} // namespace tolvane::server::base
