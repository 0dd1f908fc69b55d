// Asks a game server for its tables on a connection of its own: connect, one table-list request,
// the answer's packets up to the last, close. One question at a time; a server that does not
// answer within the deadline counts as failed.
#pragma once

#include "hall/Namespace.h"
#include "hall/PacketQuestion.h"
#include "wire/WatchMessages.h"

#include <QObject>
#include <vector>

namespace tolvane::hall
{

class TableListClient : public QObject
{
    Q_OBJECT
public:
    static constexpr int DeadlineMs = 3000;
    // More is not a list any server of ours sends: the rest is not read.
    static constexpr int MaxPackets = 256;

    explicit TableListClient(QObject* parent = nullptr);

    // Asks host:port; false while an earlier question is still open.
    bool ask(const QString& host, quint16 port);
    bool busy() const { return question_.busy(); }
    // Asks in TLS with this trust from now on.
    void setTls(const platform::TlsTrust& trust) { question_.setTls(trust); }

signals:
    void listed(const std::vector<wire::TableListEntry>& tables);
    void failed(const QString& why);

private:
    void onPacket(const wire::Packet& p);

    PacketQuestion question_;
    std::vector<wire::TableListEntry> tables_;
    int packets_ = 0;
};

} // namespace tolvane::hall
