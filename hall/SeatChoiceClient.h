// Tells a game server, on a connection of its own, which of its tables the user chose, before
// the client is launched to log in there: connect, one seat choice, its login result, close.
// One question at a time; a server that does not answer within the deadline counts as failed.
#pragma once

#include "hall/Namespace.h"
#include "hall/PacketQuestion.h"

#include <QObject>

namespace tolvane::hall
{

class SeatChoiceClient : public QObject
{
    Q_OBJECT
public:
    static constexpr int DeadlineMs = 5000;

    explicit SeatChoiceClient(QObject* parent = nullptr);

    // Asks host:port to keep table for account; false while an earlier question is still open
    // or the account or credential cannot be sent.
    bool ask(const QString& host, quint16 port, const QString& account, const QString& credential,
             quint32 table);
    bool busy() const { return question_.busy(); }
    // Asks in TLS with this trust from now on.
    void setTls(const platform::TlsTrust& trust) { question_.setTls(trust); }

signals:
    // The login result's outcome (wire::LoginAccepted: the table is kept for the login).
    void answered(int outcome);
    void failed(const QString& why);

private:
    PacketQuestion question_;
};

} // namespace tolvane::hall
