// One question to a game server on a connection of its own: connect, write the request, hand on
// each whole packet of the answer until the asker ends the question. One question at a time; a
// server that does not answer within the deadline, or a connection that fails, ends it as failed.
#pragma once

#include "hall/Namespace.h"
#include "platform/TlsTrust.h"
#include "wire/Packet.h"

#include <QObject>
#include <QSslSocket>
#include <QTimer>
#include <functional>
#include <optional>

namespace tolvane::hall
{

class PacketQuestion : public QObject
{
    Q_OBJECT
public:
    explicit PacketQuestion(int deadlineMs, QObject* parent = nullptr);

    // Asks host:port with request (wiped once written, as it may hold a credential); false while
    // an earlier question is still open.
    bool ask(const QString& host, quint16 port, const QByteArray& request);
    bool ask(const QString& host, quint16 port, const wire::Packet& request);
    // A request that carries the account and credential in a login's text forms, made by encode;
    // false when they cannot be sent. The credential's bytes are wiped after.
    using LoginEncoder = std::function<std::optional<wire::Packet>(const QByteArray& account,
                                                                   const QByteArray& credential)>;
    bool askAs(const QString& host, quint16 port, const QString& account, const QString& credential,
               const LoginEncoder& encode);
    bool busy() const { return busy_; }
    // Every question from now on in TLS, the server checked against trust (set once); a server
    // that fails it ends the question as failed, saying why in Chinese.
    void setTls(const platform::TlsTrust& trust);
    // Ends the question and closes its connection; no more packets come.
    void end();

signals:
    void packet(const wire::Packet& p);
    // The question ended without its answer (it is ended already).
    void failed(const QString& why);

private:
    void onReadyRead();
    void fail(const QString& why);

    const int deadlineMs_;
    void send();

    QSslSocket socket_;
    std::optional<platform::TlsTrust> tls_;
    QTimer deadline_;
    QByteArray buffer_;
    QByteArray request_;
    bool busy_ = false;
};

} // namespace tolvane::hall
