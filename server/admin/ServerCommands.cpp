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

namespace tolvane::server::admin
{

namespace
{

std::optional<std::vector<ServerEntry>> Servers(AdminContext& context, const QStringList& arguments,
                                                AdminStatus* status)
{
    AdminArguments args;
    QString why;
    if (!args.parse(arguments, {}, {}, {}, &why)) {
        *status = context.badUse(why);
        return std::nullopt;
    }
    Storage* storage = context.storage();
    std::optional<std::vector<ServerEntry>> servers =
        storage ? storage->servers(&why) : std::nullopt;
    if (storage && !servers)
        context.refuse(why);
    *status = AdminStatus::Refused;
    return servers;
}

bool Gone(const ServerEntry& e)
{
    return ServerRegistry::NowMs() - e.heartbeatMs > ServerRegistry::GoneAfterMs;
}

AdminStatus ListServers(AdminContext& context, const QStringList& arguments)
{
    AdminStatus status;
    const std::optional<std::vector<ServerEntry>> servers = Servers(context, arguments, &status);
    if (!servers)
        return status;
    AdminTable table({QStringLiteral("server"), QStringLiteral("address"), QStringLiteral("port"),
                      QStringLiteral("state"), QStringLiteral("started"),
                      QStringLiteral("heartbeat"), QStringLiteral("tables"),
                      QStringLiteral("person"), QStringLiteral("bot"), QStringLiteral("held")});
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
    const std::optional<std::vector<ServerEntry>> servers = Servers(context, arguments, &status);
    if (!servers)
        return status;
    AdminTable table({QStringLiteral("server"), QStringLiteral("address"), QStringLiteral("port"),
                      QStringLiteral("table"), QStringLiteral("playing"), QStringLiteral("person"),
                      QStringLiteral("bot"), QStringLiteral("held"), QStringLiteral("free")});
    for (const ServerEntry& e : *servers) {
        if (Gone(e))
            continue;
        for (const QJsonValue& v : QJsonDocument::fromJson(e.tablesJson).array()) {
            const QJsonObject t = v.toObject();
            const int person = t.value(QStringLiteral("person")).toInt();
            const int bot = t.value(QStringLiteral("bot")).toInt();
            const int held = t.value(QStringLiteral("held")).toInt();
            table.add({e.serverId, e.address, e.port, t.value(QStringLiteral("table")).toInt(),
                       t.value(QStringLiteral("playing")).toBool(), person, bot, held,
                       4 - person - bot - held});
        }
    }
    context.print(table);
    return AdminStatus::Done;
}

const AdminRegistration ServerCommandsRegistered{
    {QStringLiteral("servers"), QString(),
     QStringLiteral("the servers registered in the database: address, start, last heartbeat "
                    "(gone after three missed), tables and seats by kind"),
     ListServers},
    {QStringLiteral("tables"), QString(),
     QStringLiteral("the tables of every running server with their seats taken"), ListTables},
};

} // namespace

} // namespace tolvane::server::admin
