#include "platform/TlsTrust.h"

#include <QCryptographicHash>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslKey>
#include <QSslSocket>
#include <memory>

namespace platform
{

namespace
{

constexpr QLatin1String PinPrefix("sha256//");

QString Refusal(const QString& reason)
{
    return QStringLiteral("服务器的加密证书未通过验证（%1），已断开连接，不会改用未加密的连接。")
        .arg(reason);
}

QString ReasonOf(const QList<QSslError>& errors)
{
    for (const QSslError& e : errors) {
        switch (e.error()) {
        case QSslError::CertificateExpired:
            return QStringLiteral("证书已过期");
        case QSslError::CertificateNotYetValid:
            return QStringLiteral("证书尚未生效");
        case QSslError::HostNameMismatch:
            return QStringLiteral("证书与服务器地址不符");
        case QSslError::CertificateRevoked:
            return QStringLiteral("证书已被吊销");
        default:
            break;
        }
    }
    return QStringLiteral("证书不受信任");
}

} // namespace

std::optional<TlsTrust> TlsTrust::Parse(const QString& text)
{
    if (text == QLatin1String(System))
        return TlsTrust();
    if (!text.startsWith(PinPrefix))
        return std::nullopt;
    const QByteArray encoded = text.mid(PinPrefix.size()).toLatin1();
    const auto decoded =
        QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != 32 || decoded.decoded.toBase64() != encoded)
        return std::nullopt;
    TlsTrust t;
    t.pin_ = text;
    return t;
}

QString TlsTrust::PinOf(const QSslCertificate& certificate)
{
    // A public key's DER is its SubjectPublicKeyInfo.
    const QByteArray spki = certificate.publicKey().toDer();
    return PinPrefix + QString::fromLatin1(
                           QCryptographicHash::hash(spki, QCryptographicHash::Sha256).toBase64());
}

QString TlsTrust::text() const
{
    return pinned() ? pin_ : QString::fromLatin1(System);
}

void TlsTrust::guard(QSslSocket& socket, std::function<void(const QString&)> refused) const
{
    QSslConfiguration c = socket.sslConfiguration();
    c.setProtocol(QSsl::TlsV1_2OrLater);
    c.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // A reconnect resumes the session instead of a whole handshake.
    c.setSslOption(QSsl::SslOptionDisableSessionPersistence, false);
    socket.setSslConfiguration(c);
    const auto report = std::make_shared<std::function<void(const QString&)>>(std::move(refused));
    const QString pin = pin_;
    // A report waits for the handshake's end: whoever hears it may open a window and its loop,
    // which must not run inside the handshake.
    const auto later = [&socket, report](const QString& why) {
        QMetaObject::invokeMethod(
            &socket, [report, text = Refusal(why)] { (*report)(text); }, Qt::QueuedConnection);
    };
    QObject::connect(&socket, &QSslSocket::sslErrors, &socket,
                     [&socket, pin, later](const QList<QSslError>& errors) {
                         // A pinned key is trusted for itself, whoever signed it and for
                         // whatever name; any other key is not.
                         if (!pin.isEmpty() && PinOf(socket.peerCertificate()) == pin) {
                             socket.ignoreSslErrors();
                             return;
                         }
                         // Not ignored, the handshake fails and the socket closes.
                         later(pin.isEmpty() ? ReasonOf(errors) : QStringLiteral("证书指纹不符"));
                     });
    QObject::connect(&socket, &QSslSocket::encrypted, &socket, [&socket, pin, later] {
        // A certificate the system trusts must still carry the pinned key.
        if (!pin.isEmpty() && PinOf(socket.peerCertificate()) != pin) {
            socket.abort();
            later(QStringLiteral("证书指纹不符"));
        }
    });
}

} // namespace platform
