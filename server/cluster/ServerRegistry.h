// This server's row in its database's registry (a heartbeat every 10 s) and the leases of the
// seats it holds, so that an account sits at one server of a database at a time. A server that
// stops gives its row and leases up; a crashed one's leases lapse 30 s after their last renewal.
#pragma once

#include "server/cluster/Namespace.h"
#include "server/loop/Deadline.h"
#include "server/storage/StorageRecords.h"

#include <QList>
#include <QObject>
#include <functional>
#include <optional>
#include <vector>

namespace tolvane::server::storage
{
class Storage;
}

namespace tolvane::server::cluster
{

class ServerRegistry : public QObject
{
    Q_OBJECT
public:
    static constexpr int HeartbeatMs = 10000;
    static constexpr int LeaseMs = 30000;
    static constexpr int GoneAfterMs = 3 * HeartbeatMs; // three missed heartbeats

    // describe: the row as it stands now (tables and seats); held: the accounts seated or held.
    // The heartbeat and the leases' times go by clock.
    ServerRegistry(Storage* storage, ServerEntry entry, std::function<void(ServerEntry&)> describe,
                   std::function<QList<QByteArray>()> held, tolvane::server::loop::Clock& clock,
                   QObject* parent = nullptr);
    ~ServerRegistry() override;

    // Registers (dropping what an earlier run under the same id left) and starts the heartbeat.
    bool start(QString* error);
    // Takes account's lease; false when another server's is in force, nothing on failure.
    std::optional<bool> acquire(const QByteArray& account, qint64 connection, QString* error);
    void release(const QByteArray& account);
    const QString& serverId() const { return entry_.serverId; }
    // The other servers of the database that are not gone, as of the last heartbeat.
    const std::vector<ServerEntry>& others() const { return others_; }

    // Real wall time, for those that run no clock of their own (tolvane-admin).
    static qint64 NowMs();

signals:
    // account's lease is another server's now (this server's lapsed while it was cut off): the
    // seat here must go.
    void leaseLost(const QByteArray& account);

private:
    void beat();
    void readOthers();

    Storage* storage_;
    ServerEntry entry_;
    std::function<void(ServerEntry&)> describe_;
    std::function<QList<QByteArray>()> held_;
    tolvane::server::loop::Clock& clock_;
    tolvane::server::loop::Deadline timer_;
    bool registered_ = false;
    std::vector<ServerEntry> others_;
};

} // namespace tolvane::server::cluster
