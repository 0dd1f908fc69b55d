// The TLS port's handshake as the server's connection drives it: the peer's bytes arrive in
// pieces of any size, and after each the handshake is driven on and what it may decrypt read.
// Holds that a peer is cut once more than the handshake's bound arrived before the handshake
// ended, and that what the server would send in answer stays small.
#include "server/base/ServerLog.h"
#include "server/base/TlsChannel.h"
#include "server/base/TlsContext.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <vector>

using namespace tolvane::server::base;

namespace
{

// A key and a self-signed certificate made here, so the target needs no file of its own.
bool WriteCertificate(const QString& certificate, const QString& key)
{
    EVP_PKEY* pkey = EVP_EC_gen("P-256");
    X509* x = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    X509_gmtime_adj(X509_getm_notBefore(x), 0);
    X509_gmtime_adj(X509_getm_notAfter(x), 86400);
    X509_set_pubkey(x, pkey);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
    X509_set_issuer_name(x, name);
    const bool signedOk = X509_sign(x, pkey, EVP_sha256()) > 0;
    FILE* c = std::fopen(certificate.toLocal8Bit().constData(), "w");
    FILE* k = std::fopen(key.toLocal8Bit().constData(), "w");
    const bool ok = signedOk && c && k && PEM_write_X509(c, x) == 1 &&
                    PEM_write_PrivateKey(k, pkey, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    if (c)
        std::fclose(c);
    if (k)
        std::fclose(k);
    X509_free(x);
    EVP_PKEY_free(pkey);
    return ok;
}

TlsContext& Context()
{
    static TlsContext* context = [] {
        static QTemporaryDir dir;
        auto* made = new TlsContext;
        QString error;
        const QString certificate = dir.filePath(QStringLiteral("server.pem"));
        const QString key = dir.filePath(QStringLiteral("server.key"));
        if (!WriteCertificate(certificate, key) || !made->load(certificate, key, &error)) {
            std::fprintf(stderr, "no certificate: %s\n", qPrintable(error));
            std::abort();
        }
        return made;
    }();
    return *context;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ServerLog::SetEnabled(false);
    Context();
    return 0;
}

// The input: pieces, each a two-byte length (big-endian, cut to what is left) and its bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TlsChannel channel(Context().newSession());
    std::size_t at = 0;
    std::size_t received = 0;
    std::vector<std::uint8_t> plain;
    QByteArray out;
    while (at + 2 <= size) {
        std::size_t piece = std::size_t(data[at]) << 8 | data[at + 1];
        at += 2;
        piece = std::min(piece, size - at);
        const bool before = !channel.established();
        const TlsChannel::Result r = channel.receive(data + at, piece);
        at += piece;
        received += piece;
        if (before && received > TlsChannel::MaxHandshakeBytes) {
            if (r != TlsChannel::Result::Failed)
                std::abort(); // a flood went through
            return 0;
        }
        if (r != TlsChannel::Result::Ok || channel.handshake() != TlsChannel::Result::Ok)
            return 0;
        if (channel.established() && channel.decrypt(plain) != TlsChannel::Result::Ok)
            return 0;
        channel.takeOutput(out);
        // A server flight (the certificate, alerts) is a few KiB, never a multiple of the input.
        if (out.size() > 64 * 1024)
            std::abort();
        out.clear();
    }
    return 0;
}
