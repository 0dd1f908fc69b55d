// What a TLS connection to the game server trusts: the system's authorities, or one pinned
// public key (the base64 of the SHA-256 of the certificate's SubjectPublicKeyInfo, written
// "sha256//BASE64" as curl's --pinnedpubkey takes it) for a server with a certificate of its own.
// A connection that does not meet it is cut with a reason in Chinese; it never goes on in plain.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class QSslCertificate;
class QSslSocket;

namespace platform
{

class TlsTrust
{
public:
    static constexpr const char* System = "system";

    // "system" or "sha256//BASE64" (32 bytes); nothing for anything else.
    static std::optional<TlsTrust> Parse(const QString& text);
    static TlsTrust SystemAuthorities() { return TlsTrust(); }
    // The pin of certificate's public key, "sha256//BASE64".
    static QString PinOf(const QSslCertificate& certificate);

    bool pinned() const { return !pin_.isEmpty(); }
    QString text() const;

    // Makes socket check its peer against this trust from its next handshake on, keeping
    // session tickets for the next connection; refused(why) when the peer fails it (the
    // handshake fails, or the socket is aborted). Once per socket, before the caller's own
    // handler of encrypted(), which must check the socket is still connected.
    void guard(QSslSocket& socket, std::function<void(const QString&)> refused) const;

    bool operator==(const TlsTrust&) const = default;

private:
    QString pin_; // "sha256//BASE64", empty: the system's authorities
};

} // namespace platform
