// players [--online]: the stored players, or those seated now (with their server).
#include "server/admin/AdminArguments.h"
#include "server/admin/AdminContext.h"
#include "server/admin/AdminTable.h"
#include "server/admin/Namespace.h"
#include "server/cluster/ServerRegistry.h"

#include <QHash>

namespace tolvane::server::admin
{

namespace
{

// Parses only the online flag, reads every stored player and every lease current at the present
// time, and prints one row per stored player, or per lease with --online.
AdminStatus ListPlayers(AdminContext& context, const QStringList& arguments)
{
    AdminArguments args;
    QString why;
    if (!args.parse(arguments, {}, {}, {QStringLiteral("online")}, &why))
        return context.badUse(why);
    Storage* storage = context.storage();
    if (!storage)
        return AdminStatus::Refused;
    const std::optional<std::vector<PlayerRecord>> players = storage->players(&why);
    // Leases are read only when the players were, so the single check below covers either failure,
    // and why holds the message of the read that failed.
    const std::optional<std::vector<SeatLease>> leases =
        players ? storage->leases(ServerRegistry::NowMs(), &why) : std::nullopt;
    if (!leases)
        return context.refuse(why);
    // An account with more than one lease keeps the server of the last one in the list.
    QHash<QByteArray, QString> seatedAt;
    for (const SeatLease& l : *leases)
        seatedAt.insert(l.account, l.serverId);
    QHash<QByteArray, const PlayerRecord*> stored;
    // The pointers point into *players, which lives until the function returns, so every row built
    // below can still use them.
    for (const PlayerRecord& p : *players)
        stored.insert(p.account, &p);

    AdminTable table({QStringLiteral("account"), QStringLiteral("nickname"),
                      QStringLiteral("coins"), QStringLiteral("points"), QStringLiteral("hands"),
                      QStringLiteral("server")});
    // An account with no stored record gets nulls in the record columns, and one with no lease
    // gets a null server; a player seated before its first hand thus shows only account and
    // server.
    const auto row = [&](const QByteArray& account) {
        const PlayerRecord* p = stored.value(account);
        const QVariant none;
        const QString server = seatedAt.value(account);
        table.add({QString::fromLatin1(account), p ? QVariant(p->nickname) : none,
                   p ? QVariant(qint64(p->coins)) : none,
                   p ? QVariant(qint64(p->scorePoints)) : none, p ? QVariant(p->hands) : none,
                   server.isEmpty() ? none : QVariant(server)});
    };
    // Rows follow lease order here and record order otherwise; an account leased twice gives two
    // rows.
    if (args.has(QStringLiteral("online"))) {
        // A player seated before its first hand has no row yet.
        for (const SeatLease& l : *leases)
            row(l.account);
    } else {
        for (const PlayerRecord& p : *players)
            row(p.account);
    }
    context.print(table);
    return AdminStatus::Done;
}

const AdminRegistration PlayerCommandsRegistered{
    {QStringLiteral("players"), QStringLiteral("[--online]"),
     QStringLiteral("the stored players with their coins, points and hands, and the server each "
                    "is seated at; --online: only those seated now"),
     ListPlayers},
};

} // namespace

} // namespace tolvane::server::admin
