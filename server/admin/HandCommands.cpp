// hands and export-hand: the finished hands the servers keep for replays.
#include "server/admin/AdminArguments.h"
#include "server/admin/AdminContext.h"
#include "server/admin/AdminTable.h"
#include "server/admin/Namespace.h"
#include "wire/HandFile.h"

#include <QDateTime>

namespace tolvane::server::admin
{

namespace
{

QString Time(std::int64_t ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate);
}

AdminStatus Hands(AdminContext& context, const QStringList& arguments)
{
    AdminArguments args;
    QString why;
    if (!args.parse(arguments, {QStringLiteral("ACCOUNT")}, {QStringLiteral("limit")}, {}, &why))
        return context.badUse(why);
    long long limit = 20;
    if (args.has(QStringLiteral("limit"))) {
        const std::optional<long long> n = args.number(QStringLiteral("limit"), 1, 10000, &why);
        if (!n)
            return context.badUse(why);
        limit = *n;
    }
    Storage* storage = context.storage();
    if (!storage)
        return AdminStatus::Refused;
    const std::optional<std::vector<HandReplayRecord>> hands =
        storage->handReplays(args.at(0).toLatin1(), int(limit), &why);
    if (!hands)
        return context.refuse(why);
    AdminTable table({QStringLiteral("id"), QStringLiteral("started"), QStringLiteral("server"),
                      QStringLiteral("seat_1"), QStringLiteral("seat_2"), QStringLiteral("seat_3"),
                      QStringLiteral("seat_4")});
    for (const HandReplayRecord& h : *hands) {
        QVariantList row{qint64(h.id), Time(h.atMs), h.serverId};
        for (const QByteArray& a : h.accounts)
            row << QString::fromLatin1(a);
        if (!context.json()) {
            // One line per hand, its id first, so that a script can take the first word.
            QStringList cells;
            for (const QVariant& v : row)
                cells << v.toString();
            context.report(cells.join(QStringLiteral("  ")), {});
        }
        table.add(std::move(row));
    }
    if (context.json())
        context.print(table);
    return AdminStatus::Done;
}

AdminStatus ExportHand(AdminContext& context, const QStringList& arguments)
{
    AdminArguments args;
    QString why;
    if (!args.parse(arguments, {QStringLiteral("ID"), QStringLiteral("FILE")}, {}, {}, &why))
        return context.badUse(why);
    bool ok = false;
    const qlonglong id = args.at(0).toLongLong(&ok);
    if (!ok || id <= 0)
        return context.badUse(QStringLiteral("a hand id is a whole number above 0"));
    Storage* storage = context.storage();
    if (!storage)
        return AdminStatus::Refused;
    bool failed = false;
    const std::optional<HandReplayRecord> hand = storage->handReplay(id, &failed, &why);
    if (!hand)
        return context.refuse(failed ? why : QStringLiteral("no kept hand %1").arg(id));
    // What is written is checked as a replay will read it.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(hand->data.constData());
    const wire::HandFileRead read = wire::DecodeHandFile({bytes, std::size_t(hand->data.size())});
    if (!read.ok)
        return context.refuse(QStringLiteral("kept hand %1 is damaged: %2")
                                  .arg(id)
                                  .arg(QString::fromStdString(read.error)));
    std::string error;
    if (!wire::SaveHandFile(args.at(1).toStdString(), read.hand, error))
        return context.refuse(QString::fromStdString(error));
    if (!context.audit(QStringLiteral("export-hand"), {},
                       QStringLiteral("hand %1 to %2").arg(id).arg(args.at(1))))
        return AdminStatus::Refused;
    context.report(QStringLiteral("hand %1 written to %2").arg(id).arg(args.at(1)),
                   {{QStringLiteral("action"), QStringLiteral("export-hand")},
                    {QStringLiteral("id"), qint64(id)},
                    {QStringLiteral("file"), args.at(1)}});
    return AdminStatus::Done;
}

const AdminRegistration HandCommandsRegistered{
    {QStringLiteral("hands"), QStringLiteral("ACCOUNT [--limit N]"),
     QStringLiteral("the account's kept hands, newest first, each line starting with its id "
                    "(--limit, default 20)"),
     Hands},
    {QStringLiteral("export-hand"), QStringLiteral("ID FILE"),
     QStringLiteral("write a kept hand to a hand file for tolvane-replay"), ExportHand},
};

} // namespace

} // namespace tolvane::server::admin
