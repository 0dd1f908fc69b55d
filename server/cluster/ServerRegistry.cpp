/*
 * Registers this server's entry in storage and keeps both the entry and the held accounts' leases
 * alive. start() clears or renews what an earlier run left, registers, arms the heartbeat and
 * reads the other servers. Each beat re-describes the entry, writes it, renews the leases and
 * reports lost ones. The destructor unregisters only after a successful start.
 */
#include "server/cluster/ServerRegistry.h"

#include "server/base/ServerLog.h"
#include "server/cluster/Namespace.h"
#include "server/storage/Storage.h"

#include <QDateTime>

namespace tolvane::server::cluster
{

ServerRegistry::ServerRegistry(Storage* storage, ServerEntry entry,
                               std::function<void(ServerEntry&)> describe,
                               std::function<QList<QByteArray>()> held,
                               tolvane::server::loop::Clock& clock, QObject* parent)
    : QObject(parent), storage_(storage), entry_(std::move(entry)), describe_(std::move(describe)),
      held_(std::move(held)), clock_(clock), timer_(clock)
{
    timer_.onExpiry([this] {
        timer_.start(HeartbeatMs);
        beat();
    });
}

ServerRegistry::~ServerRegistry()
{
    QString error;
    if (registered_ && !storage_->unregisterServer(entry_.serverId, &error))
        ServerLog::Write(error);
}

qint64 ServerRegistry::NowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

bool ServerRegistry::start(QString* error)
{
    // A server restarted under the same id holds none of its earlier seats, but those of the
    // hands it resumed: their leases are kept, never given up meanwhile.
    const QList<QByteArray> resumed = held_();
    // With nothing resumed, unregisterServer clears what an earlier run left under this id. With
    // resumed hands, only their leases are renewed instead.
    if (resumed.isEmpty()
            ? !storage_->unregisterServer(entry_.serverId, error)
            : !storage_->renewLeases(entry_.serverId, resumed, LeaseMs, error))
        return false;
    entry_.heartbeatMs = clock_.wallMs();
    if (!storage_->registerServer(entry_, error))
        return false;
    registered_ = true;
    timer_.start(HeartbeatMs);
    readOthers();
    return true;
}

void ServerRegistry::readOthers()
{
    QString error;
    const std::optional<std::vector<ServerEntry>> all = storage_->servers(&error);
    if (!all) {
        ServerLog::Write(QStringLiteral("registry: %1").arg(error));
        return;
    }
    others_.clear();
    const qint64 now = clock_.wallMs();
    for (const ServerEntry& e : *all) {
        // Both this server and any server whose last heartbeat is more than GoneAfterMs (30 s) old
        // are left out; for example, a heartbeat 31 s old drops that server.
        if (e.serverId != entry_.serverId && now - e.heartbeatMs <= GoneAfterMs)
            others_.push_back(e);
    }
}

std::optional<bool> ServerRegistry::acquire(const QByteArray& account, qint64 connection,
                                            QString* error)
{
    return storage_->acquireLease({account, entry_.serverId, connection, 0}, LeaseMs, error);
}

void ServerRegistry::release(const QByteArray& account)
{
    QString error;
    if (!storage_->releaseLease(account, entry_.serverId, &error))
        ServerLog::Write(error); // it lapses by itself
}

void ServerRegistry::beat()
{
    describe_(entry_);
    entry_.heartbeatMs = clock_.wallMs();
    QString error;
    std::optional<QList<QByteArray>> lost;
    // If registering fails, the leases are not renewed this beat. A failure leaves lost empty, so
    // it never emits leaseLost.
    if (!storage_->registerServer(entry_, &error) ||
        !(lost = storage_->renewLeases(entry_.serverId, held_(), LeaseMs, &error)))
        ServerLog::Write(QStringLiteral("registry: %1").arg(error));
    for (const QByteArray& account : lost.value_or(QList<QByteArray>{}))
        emit leaseLost(account);
    // The others are refreshed even when the writes failed; a failed read keeps the previous list.
    readOthers();
}

} // namespace tolvane::server::cluster
