// Asks a game server, on a connection of its own, to sign a player up, change a credential or
// delete an account: connect, one account request, its answer, close. One question at a time;
// a server that does not answer within the deadline counts as failed.
#pragma once

#include "hall/Namespace.h"
#include "hall/PacketQuestion.h"
#include "wire/AccountMessages.h"

#include <QObject>

namespace tolvane::hall
{

class AccountClient : public QObject
{
    Q_OBJECT
public:
    // A sign-up's credential is hashed before the answer: longer than a seat choice.
    static constexpr int DeadlineMs = 15000;

    explicit AccountClient(QObject* parent = nullptr);

    // False while an earlier question is still open or the request cannot be sent.
    bool ask(const QString& host, quint16 port, const wire::AccountRequest& request);
    bool busy() const { return question_.busy(); }
    // Asks in TLS with this trust from now on.
    void setTls(const platform::TlsTrust& trust) { question_.setTls(trust); }

signals:
    void answered(const wire::AccountAnswer& answer);
    void failed(const QString& why);

private:
    PacketQuestion question_;
};

} // namespace tolvane::hall
