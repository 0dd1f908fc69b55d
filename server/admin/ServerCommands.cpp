// servers and tables: the registry, as the servers last wrote it.
#include "server/admin/AdminArguments.h"
#include "server/admin/AdminContext.h"
#include "server/admin/AdminTable.h"
#include "server/admin/Namespace.h"
#include "server/cluster/ServerRegistry.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace tolvane::server::admin
{

namespace
{

// Shared by both commands: it parses the arguments, taking a --forget value only when forget is
// given, and reads the registry. Without storage or on a failed read it returns nullopt with
// status Refused; on bad use, status is BadUse.
std::optional<std::vector<ServerEntry>> Servers(AdminContext& context, const QStringList& arguments,
                                                AdminStatus* status, QString* forget = nullptr)
{
    AdminArguments args;
    QString why;
    if (!args.parse(arguments, {}, forget ? QStringList{QStringLiteral("forget")} : QStringList{},
                    {}, &why)) {
        *status = context.badUse(why);
        return std::nullopt;
    }
    if (forget && args.has(QStringLiteral("forget"))) {
        *forget = args.value(QStringLiteral("forget"));
        // An id of only blanks is bad use, because an empty forget is what tells ListServers to
        // list rather than forget.
        if (forget->trimmed().isEmpty()) {
            *status = context.badUse(QStringLiteral("--forget needs a server id"));
            return std::nullopt;
        }
    }
    Storage* storage = context.storage();
    // With no storage, nothing is printed here; a failed read prints its reason. Either way the
    // caller returns status, which is set to Refused on every path that reaches this point.
    std::optional<std::vector<ServerEntry>> servers =
        storage ? storage->servers(&why) : std::nullopt;
    if (storage && !servers)
        context.refuse(why);
    *status = AdminStatus::Refused;
    return servers;
}

bool Gone(const ServerEntry& e)
{
    // The comparison is strict, so a heartbeat exactly GoneAfterMs old still counts as up.
    return ServerRegistry::NowMs() - e.heartbeatMs > ServerRegistry::GoneAfterMs;
}

// A gone server's row stays until that id starts again; --forget takes it (and its leases) away.
// One still heartbeating is refused: it would only write its row back.
AdminStatus Forget(AdminContext& context, const std::vector<ServerEntry>& servers,
                   const QString& id)
{
    // An exact match on the id; a server that is not in the list is refused below, not bad use.
    const auto it = std::find_if(servers.begin(), servers.end(),
                                 [&](const ServerEntry& e) { return e.serverId == id; });
    if (it == servers.end())
        return context.refuse(QStringLiteral("no server %1 in the registry").arg(id));
    if (!Gone(*it))
        return context.refuse(QStringLiteral("server %1 is up (last heartbeat %2): stop it, and "
                                             "it leaves the registry itself")
                                  .arg(id, AdminContext::Time(it->heartbeatMs)));
    QString why;
    // The registry row is removed first, then the action is written to the audit log, and only
    // after both does the report go out.
    if (!context.storage()->unregisterServer(id, &why))
        return context.refuse(why);
    if (!context.audit(QStringLiteral("forget-server"), {}, id))
        return AdminStatus::Refused;
    context.report(QStringLiteral("server %1 forgotten").arg(id),
                   {{QStringLiteral("action"), QStringLiteral("forget-server")},
                    {QStringLiteral("server"), id}});
    return AdminStatus::Done;
}

AdminStatus ListServers(AdminContext& context, const QStringList& arguments)
{
    AdminStatus status;
    QString forget;
    const std::optional<std::vector<ServerEntry>> servers =
        Servers(context, arguments, &status, &forget);
    if (!servers)
        return status;
    // A non-empty forget can only come from --forget with an id, so the listing is skipped.
    if (!forget.isEmpty())
        return Forget(context, *servers, forget);
    AdminTable table({QStringLiteral("server"), QStringLiteral("address"), QStringLiteral("port"),
                      QStringLiteral("state"), QStringLiteral("started"),
                      QStringLiteral("heartbeat"), QStringLiteral("tables"),
                      QStringLiteral("person"), QStringLiteral("bot"), QStringLiteral("held")});
    // The up or gone state is computed now from the heartbeat, not stored, so it changes between
    // runs even if no server writes.
    for (const ServerEntry& e : *servers)
        table.add({e.serverId, e.address, e.port,
                   Gone(e) ? QStringLiteral("gone") : QStringLiteral("up"), e.startedAt,
                   AdminContext::Time(e.heartbeatMs), e.tables, e.personSeats, e.botSeats,
                   e.heldSeats});
    context.print(table);
    return AdminStatus::Done;
}

AdminStatus ListTables(AdminContext& context, const QStringList& arguments)
{
    AdminStatus status;
    // No forget pointer is passed, so --forget here fails as an unknown option.
    const std::optional<std::vector<ServerEntry>> servers = Servers(context, arguments, &status);
    if (!servers)
        return status;
    AdminTable table({QStringLiteral("server"), QStringLiteral("address"), QStringLiteral("port"),
                      QStringLiteral("table"), QStringLiteral("playing"), QStringLiteral("person"),
                      QStringLiteral("bot"), QStringLiteral("held"), QStringLiteral("free")});
    for (const ServerEntry& e : *servers) {
        // A gone server's tables are skipped, since its last written table list may no longer
        // hold.
        if (Gone(e))
            continue;
        // JSON that does not parse, or is not an array, yields an empty array, so that server adds
        // no rows.
        for (const QJsonValue& v : QJsonDocument::fromJson(e.tablesJson).array()) {
            const QJsonObject t = v.toObject();
            const int person = t.value(QStringLiteral("person")).toInt();
            const int bot = t.value(QStringLiteral("bot")).toInt();
            const int held = t.value(QStringLiteral("held")).toInt();
            // A missing key reads as zero; free is what is left of four seats, e.g. person 2, bot
            // 1, held 0 gives 1.
            table.add({e.serverId, e.address, e.port, t.value(QStringLiteral("table")).toInt(),
                       t.value(QStringLiteral("playing")).toBool(), person, bot, held,
                       4 - person - bot - held});
        }
    }
    context.print(table);
    return AdminStatus::Done;
}

const AdminRegistration ServerCommandsRegistered{
    {QStringLiteral("servers"), QStringLiteral("[--forget ID]"),
     QStringLiteral("the servers registered in the database: address, start, last heartbeat "
                    "(gone after three missed), tables and seats by kind; --forget: take a gone "
                    "server's row away"),
     ListServers},
    {QStringLiteral("tables"), QString(),
     QStringLiteral("the tables of every running server with their seats taken"), ListTables},
};

} // namespace

} // namespace tolvane::server::admin
