// Asks the game server, on a connection of its own, for the user's account as it keeps it (name,
// coins, level): connect, one account question, the account's player information or a refusing
// login result, close. One question at a time, with a deadline.
#pragma once

#include "hall/Namespace.h"
#include "hall/PacketQuestion.h"

#include <QObject>
#include <QString>

namespace tolvane::hall
{

class ProfileClient : public QObject
{
    Q_OBJECT
public:
    static constexpr int DeadlineMs = 5000;
    struct Account {
        QString nickname;
        quint64 coins = 0;
        QString levelName;
    };
    explicit ProfileClient(QObject* parent = nullptr);

    // False while an earlier question is still open or the account or credential cannot be sent.
    bool ask(const QString& host, quint16 port, const QString& account, const QString& credential);
    bool busy() const { return question_.busy(); }
    // Asks in TLS with this trust from now on.
    void setTls(const platform::TlsTrust& trust) { question_.setTls(trust); }

signals:
    void answered(const tolvane::hall::ProfileClient::Account& account);
    // The server refused the credential (a login result's outcome) or could not be asked.
    void refused(int outcome);
    void failed(const QString& why);

private:
    PacketQuestion question_;
};

} // namespace tolvane::hall
