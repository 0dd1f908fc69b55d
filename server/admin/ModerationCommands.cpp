// ban, unban, bans, mute, unmute, kick, notice: each stored, then posted for every server to act
// on, with an audit row.
#include "server/admin/AdminArguments.h"
#include "server/admin/AdminContext.h"
#include "server/admin/AdminTable.h"
#include "server/admin/Namespace.h"
#include "server/base/ServerLog.h"
#include "server/cluster/ServerRegistry.h"
#include "server/session/Accounts.h"
#include "wire/Text.h"

#include <QDateTime>
#include <QJsonObject>
#include <algorithm>

namespace tolvane::server::admin
{

namespace
{

// 10 × 366 × 24 × 60 = 5,270,400 minutes is the largest --minutes accepted; times 60000 that is
// about 3.2e11 ms, well inside a 64-bit count.
constexpr long long MaxMinutes = 10LL * 366 * 24 * 60; // ten years
// What reaches a player is one chat line of 200 bytes: the text and the line around it fit.
constexpr int MaxReasonBytes = 120;
// A notice is allowed 60 bytes more than a reason, and both must leave room in the 200-byte line.
constexpr int MaxNoticeBytes = 180;

// Turns a typed name into an account's stored form; when Accounts rejects the name, why gets the
// naming rule.
std::optional<QByteArray> Account(const QString& name, QString* why)
{
    const std::optional<QByteArray> account = Accounts::StoredName(name);
    if (!account)
        *why = QString::fromLatin1(Accounts::NameRule);
    return account;
}

// A text a player's line can carry: in the wire's character set and short enough.
bool Carried(const QString& text, int maxBytes, const QString& what, QString* why)
{
    // The text is round-tripped through the wire encoding: a character the encoding cannot hold
    // comes back different, and the text is refused before its length is looked at.
    const QByteArray bytes = wire::EncodeAnsi(text);
    if (wire::DecodeAnsi(bytes) != text) {
        *why = QStringLiteral("%1 has characters a player's line cannot show").arg(what);
        return false;
    }
    // Length is counted in encoded bytes, the same unit as the line limit.
    if (bytes.size() > maxBytes) {
        *why = QStringLiteral("%1 is too long (at most %2 bytes as the game sends it)")
                   .arg(what)
                   .arg(maxBytes);
        return false;
    }
    return true;
}

QString When(std::int64_t ms)
{
    return AdminContext::Time(ms);
}

bool Post(AdminContext& context, Storage* storage, const QString& kind, const QByteArray& account,
          const QString& text, std::int64_t untilMs)
{
    // untilMs is 0 for the posts below that carry no end time: kick, notice and unmute.
    ModerationEvent e{0, kind, account, text, untilMs, ServerLog::Now()};
    QString why;
    // The refusal is reported here on failure, so callers only return Refused.
    if (!storage->postEvent(e, &why)) {
        context.refuse(why);
        return false;
    }
    return true;
}

// An account the database knows: one with a credential, a stored player or a seat now (a server
// without accounts lets any name in). A ban or mute of any other is a typo, not an action.
bool Known(Storage* storage, const QByteArray& account, QString* why)
{
    bool failed = false;
    // A credential ends the search at once; a failed lookup sets failed and skips the other two
    // queries.
    if (storage->credential(account, &failed, why))
        return true;
    const std::optional<std::vector<PlayerRecord>> players =
        failed ? std::nullopt : storage->players(why);
    // leases has no value whenever any of the three lookups failed, and why then keeps that
    // lookup's error.
    const std::optional<std::vector<SeatLease>> leases =
        players ? storage->leases(ServerRegistry::NowMs(), why) : std::nullopt;
    if (!leases)
        return false;
    // Every lookup worked, so why is cleared and the caller reads an empty why as no such account
    // rather than as an error.
    why->clear();
    return std::any_of(players->begin(), players->end(),
                       [&](const PlayerRecord& p) { return p.account == account; }) ||
           std::any_of(leases->begin(), leases->end(),
                       [&](const SeatLease& l) { return l.account == account; });
}

// ban and mute: ACCOUNT --minutes N --reason TEXT.
AdminStatus Restrict(AdminContext& context, const QStringList& arguments, const QString& kind)
{
    AdminArguments args;
    QString why;
    if (!args.parse(arguments, {QStringLiteral("ACCOUNT")},
                    {QStringLiteral("minutes"), QStringLiteral("reason")}, {}, &why))
        return context.badUse(why);
    // Each step runs only if the previous one succeeded, so why holds the first failure: a bad
    // name, then a bad or missing --minutes, then a missing --reason.
    const std::optional<QByteArray> account = Account(args.at(0), &why);
    const std::optional<long long> minutes =
        account ? args.number(QStringLiteral("minutes"), 1, MaxMinutes, &why) : std::nullopt;
    const std::optional<QString> reason =
        minutes ? args.text(QStringLiteral("reason"), &why) : std::nullopt;
    if (!reason || !Carried(*reason, MaxReasonBytes, QStringLiteral("--reason"), &why))
        return context.badUse(why);
    Storage* storage = context.storage();
    if (!storage)
        return AdminStatus::Refused;
    if (!Known(storage, *account, &why))
        return context.refuse(why.isEmpty() ? QStringLiteral("no account %1").arg(args.at(0))
                                            : why);
    // For example, --minutes 90 sets the end 5,400,000 ms after now.
    const std::int64_t until = ServerRegistry::NowMs() + *minutes * 60000;
    const Restriction r{*account, kind, until, *reason, AdminContext::UnixUser(), ServerLog::Now()};
    // The restriction is stored first, then the event is posted for the servers, then the audit
    // row is written; any failure stops the steps after it.
    if (!storage->setRestriction(r, &why))
        return context.refuse(why);
    if (!Post(context, storage, kind, *account, *reason, until) ||
        !context.audit(kind, args.at(0),
                       QStringLiteral("%1 minutes: %2").arg(*minutes).arg(*reason)))
        return AdminStatus::Refused;
    context.report(
        QStringLiteral("%1 %2 until %3")
            .arg(kind == QStringLiteral("ban") ? QStringLiteral("banned") : QStringLiteral("muted"),
                 args.at(0), When(until)),
        {{QStringLiteral("action"), kind},
         {QStringLiteral("account"), args.at(0)},
         {QStringLiteral("until"), When(until)},
         {QStringLiteral("reason"), *reason}});
    return AdminStatus::Done;
}

// unban and unmute: ACCOUNT. Refused when there is nothing in force to lift.
AdminStatus Lift(AdminContext& context, const QStringList& arguments, const QString& kind)
{
    AdminArguments args;
    QString why;
    if (!args.parse(arguments, {QStringLiteral("ACCOUNT")}, {}, {}, &why))
        return context.badUse(why);
    const std::optional<QByteArray> account = Account(args.at(0), &why);
    if (!account)
        return context.badUse(why);
    Storage* storage = context.storage();
    if (!storage)
        return AdminStatus::Refused;
    // liftRestriction gives no value on a storage error, false when no restriction of this kind is
    // in force now, and true when one was lifted.
    const std::optional<bool> lifted =
        storage->liftRestriction(*account, kind, ServerRegistry::NowMs(), &why);
    if (!lifted)
        return context.refuse(why);
    if (!*lifted)
        return context.refuse(QStringLiteral("%1 has no %2 in force").arg(args.at(0), kind));
    // action is unban or unmute and serves as the event kind, the audit action and the report's
    // action field.
    const QString action = QStringLiteral("un") + kind;
    // A ban needs no event to lift: logins look it up. Mutes are kept by every server.
    if ((kind == QStringLiteral("mute") && !Post(context, storage, action, *account, {}, 0)) ||
        !context.audit(action, args.at(0), {}))
        return AdminStatus::Refused;
    context.report(QStringLiteral("%1 %2").arg(action == QStringLiteral("unban")
                                                   ? QStringLiteral("unbanned")
                                                   : QStringLiteral("unmuted"),
                                               args.at(0)),
                   {{QStringLiteral("action"), action}, {QStringLiteral("account"), args.at(0)}});
    return AdminStatus::Done;
}

AdminStatus List(AdminContext& context, const QStringList& arguments, const QString& kind)
{
    AdminArguments args;
    QString why;
    // bans and mutes take no arguments, so anything given is a usage error.
    if (!args.parse(arguments, {}, {}, {}, &why))
        return context.badUse(why);
    Storage* storage = context.storage();
    if (!storage)
        return AdminStatus::Refused;
    // Only restrictions of this kind still in force at the current time come back.
    const std::optional<std::vector<Restriction>> list =
        storage->restrictions(kind, {}, ServerRegistry::NowMs(), &why);
    if (!list)
        return context.refuse(why);
    AdminTable table({QStringLiteral("account"), QStringLiteral("until"), QStringLiteral("reason"),
                      QStringLiteral("by"), QStringLiteral("at")});
    for (const Restriction& r : *list)
        table.add({QString::fromLatin1(r.account), When(r.untilMs), r.reason, r.unixUser, r.at});
    context.print(table);
    return AdminStatus::Done;
}

AdminStatus Kick(AdminContext& context, const QStringList& arguments)
{
    AdminArguments args;
    QString why;
    if (!args.parse(arguments, {QStringLiteral("ACCOUNT")}, {QStringLiteral("reason")}, {}, &why))
        return context.badUse(why);
    const std::optional<QByteArray> account = Account(args.at(0), &why);
    const std::optional<QString> reason =
        account ? args.text(QStringLiteral("reason"), &why) : std::nullopt;
    if (!reason || !Carried(*reason, MaxReasonBytes, QStringLiteral("--reason"), &why))
        return context.badUse(why);
    Storage* storage = context.storage();
    if (!storage)
        return AdminStatus::Refused;
    // Only current seat leases count: an account without one is refused rather than posting a kick
    // that no server acts on.
    const std::optional<std::vector<SeatLease>> leases =
        storage->leases(ServerRegistry::NowMs(), &why);
    if (!leases)
        return context.refuse(why);
    // When the account holds more than one lease, the first one found names the server in the
    // report.
    const auto seated = std::find_if(leases->begin(), leases->end(),
                                     [&](const SeatLease& l) { return l.account == *account; });
    if (seated == leases->end())
        return context.refuse(QStringLiteral("%1 is not seated at any server").arg(args.at(0)));
    if (!Post(context, storage, QStringLiteral("kick"), *account, *reason, 0) ||
        !context.audit(QStringLiteral("kick"), args.at(0), *reason))
        return AdminStatus::Refused;
    context.report(QStringLiteral("kicked %1 from %2").arg(args.at(0), seated->serverId),
                   {{QStringLiteral("action"), QStringLiteral("kick")},
                    {QStringLiteral("account"), args.at(0)},
                    {QStringLiteral("server"), seated->serverId},
                    {QStringLiteral("reason"), *reason}});
    return AdminStatus::Done;
}

AdminStatus Notice(AdminContext& context, const QStringList& arguments)
{
    AdminArguments args;
    QString why;
    if (!args.parse(arguments, {QStringLiteral("TEXT")}, {}, {}, &why))
        return context.badUse(why);
    const QString text = args.at(0);
    // A notice of only spaces is refused as empty before its encoding is checked.
    if (text.trimmed().isEmpty())
        return context.badUse(QStringLiteral("the notice is empty"));
    if (!Carried(text, MaxNoticeBytes, QStringLiteral("the notice"), &why))
        return context.badUse(why);
    Storage* storage = context.storage();
    if (!storage)
        return AdminStatus::Refused;
    // The event names no account; the audit row keeps the notice text as its detail.
    if (!Post(context, storage, QStringLiteral("notice"), {}, text, 0) ||
        !context.audit(QStringLiteral("notice"), {}, text))
        return AdminStatus::Refused;
    context.report(
        QStringLiteral("notice posted"),
        {{QStringLiteral("action"), QStringLiteral("notice")}, {QStringLiteral("text"), text}});
    return AdminStatus::Done;
}

// Each command name maps to one handler. ban and mute share Restrict, and unban and unmute share
// Lift, with the kind passed as ban or mute; that word is also what gets stored, posted and
// audited.
const AdminRegistration ModerationCommandsRegistered{
    {QStringLiteral("ban"), QStringLiteral("ACCOUNT --minutes N --reason TEXT"),
     QStringLiteral("refuse the account's logins for N minutes; a seated player is told and let "
                    "go, and a bot takes the seat"),
     [](AdminContext& c, const QStringList& a) { return Restrict(c, a, QStringLiteral("ban")); }},
    {QStringLiteral("unban"), QStringLiteral("ACCOUNT"), QStringLiteral("lift the account's ban"),
     [](AdminContext& c, const QStringList& a) { return Lift(c, a, QStringLiteral("ban")); }},
    {QStringLiteral("bans"), QString(), QStringLiteral("the bans in force"),
     [](AdminContext& c, const QStringList& a) { return List(c, a, QStringLiteral("ban")); }},
    {QStringLiteral("mute"), QStringLiteral("ACCOUNT --minutes N --reason TEXT"),
     QStringLiteral("the account's chat lines are not relayed for N minutes; the player is told "
                    "until when"),
     [](AdminContext& c, const QStringList& a) { return Restrict(c, a, QStringLiteral("mute")); }},
    {QStringLiteral("unmute"), QStringLiteral("ACCOUNT"), QStringLiteral("lift the account's mute"),
     [](AdminContext& c, const QStringList& a) { return Lift(c, a, QStringLiteral("mute")); }},
    {QStringLiteral("kick"), QStringLiteral("ACCOUNT --reason TEXT"),
     QStringLiteral("tell a seated player why and close the connection; a bot takes the seat"),
     Kick},
    {QStringLiteral("notice"), QStringLiteral("TEXT"),
     QStringLiteral("a system line to every seated player of every server"), Notice},
};

} // namespace

} // namespace tolvane::server::admin
