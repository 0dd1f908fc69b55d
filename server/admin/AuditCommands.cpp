// audit [--since WHEN] [--json]: the operators' audit trail, who did what to whom and when.
#include "server/admin/AdminArguments.h"
#include "server/admin/AdminContext.h"
#include "server/admin/AdminTable.h"
#include "server/admin/Namespace.h"
#include "server/cluster/ServerRegistry.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>

namespace tolvane::server::admin
{

namespace
{

// WHEN is a time ago (30m, 12h, 7d) or an ISO 8601 date or date and time, local unless it
// carries an offset. Nothing for anything else.
std::optional<QDateTime> Since(const QString& text)
{
    // One to six digits and a unit: "90m" gives 90 × 60000 = 5400000 ms before now.
    const QRegularExpressionMatch ago =
        QRegularExpression(QStringLiteral("^(\\d{1,6})([mhd])$")).match(text);
    if (ago.hasMatch()) {
        const qint64 unit = ago.captured(2) == QStringLiteral("m")   ? 60000
                            : ago.captured(2) == QStringLiteral("h") ? 3600000
                                                                     : 86400000;
        return QDateTime::fromMSecsSinceEpoch(ServerRegistry::NowMs() -
                                              ago.captured(1).toLongLong() * unit);
    }
    // Tried from most to least precise: date and time with milliseconds, date and time, then a
    // date alone, taken from the start of that local day.
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(text, Qt::ISODate);
    if (!at.isValid()) {
        const QDate day = QDate::fromString(text, Qt::ISODate);
        if (day.isValid())
            at = day.startOfDay();
    }
    return at.isValid() ? std::optional<QDateTime>(at) : std::nullopt;
}

QDateTime At(const AdminAction& a)
{
    return QDateTime::fromString(a.time, Qt::ISODateWithMs);
}

AdminStatus Audit(AdminContext& context, const QStringList& arguments)
{
    AdminArguments args;
    QString why;
    // No plain arguments; --since takes a value and --json is a flag.
    if (!args.parse(arguments, {}, {QStringLiteral("since")}, {QStringLiteral("json")}, &why))
        return context.badUse(why);
    std::optional<QDateTime> since;
    if (args.has(QStringLiteral("since"))) {
        since = Since(args.value(QStringLiteral("since")));
        if (!since)
            return context.badUse(QStringLiteral("--since takes a time ago (30m, 12h, 7d) or an "
                                                 "ISO 8601 date or time, not '%1'")
                                      .arg(args.value(QStringLiteral("since"))));
    }
    if (args.has(QStringLiteral("json")))
        context.setJson(true);
    Storage* storage = context.storage();
    if (!storage)
        return AdminStatus::Refused;
    std::optional<std::vector<AdminAction>> actions = storage->adminActions(&why);
    if (!actions)
        return context.refuse(why);
    // Rows written from machines in other time zones sort by the moment, not by the text.
    std::stable_sort(actions->begin(), actions->end(),
                     [](const AdminAction& a, const AdminAction& b) { return At(a) < At(b); });
    AdminTable table({QStringLiteral("at"), QStringLiteral("user"), QStringLiteral("action"),
                      QStringLiteral("account"), QStringLiteral("details")});
    for (const AdminAction& a : *actions) {
        // Rows stamped exactly at the --since moment are kept.
        if (!since || At(a) >= *since)
            table.add({a.time, a.unixUser, a.action, a.account, a.details});
    }
    context.print(table);
    return AdminStatus::Done;
}

// Built at namespace scope, so "audit" is added to the registry before main runs.
const AdminRegistration AuditCommandsRegistered{
    {QStringLiteral("audit"), QStringLiteral("[--since WHEN] [--json]"),
     QStringLiteral("the operators' actions, oldest first: when, who, what, on which account, "
                    "why; --since 30m, 12h, 7d or an ISO 8601 date or time"),
     Audit},
};

} // namespace

} // namespace tolvane::server::admin
