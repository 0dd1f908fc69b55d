// Invite codes for a server that signs players up by invitation (--signup invite): each code
// makes one account.
#include "server/admin/AdminArguments.h"
#include "server/admin/AdminContext.h"
#include "server/admin/Namespace.h"
#include "server/storage/Storage.h"

#include <QDateTime>
#include <QJsonObject>
#include <QRandomGenerator>

namespace tolvane::server::admin
{

namespace
{

// No 0/O or 1/I/L: a code is read off a message and typed into the hall.
constexpr char InviteAlphabet[] = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
constexpr int InviteLength = 10;

// Each of the ten characters is drawn from the system random source. sizeof counts the string's
// closing NUL, so the bound of 31 yields indexes 0 to 30, each one of the 31 letters and digits
// and never the NUL.
QString NewInviteCode()
{
    QString code;
    for (int i = 0; i < InviteLength; ++i)
        code += QLatin1Char(
            InviteAlphabet[QRandomGenerator::system()->bounded(int(sizeof InviteAlphabet) - 1)]);
    return code;
}

AdminStatus Invite(AdminContext& context, const QStringList& arguments)
{
    AdminArguments args;
    QString why;
    if (!args.parse(arguments, {}, {QStringLiteral("count")}, {}, &why))
        return context.badUse(why);
    // One code is made unless --count gives a number from 1 to 1000.
    long long count = 1;
    if (args.has(QStringLiteral("count"))) {
        const std::optional<long long> n = args.number(QStringLiteral("count"), 1, 1000, &why);
        if (!n)
            return context.badUse(why);
        count = *n;
    }
    Storage* storage = context.storage();
    if (!storage)
        return AdminStatus::Refused;
    QStringList codes;
    while (codes.size() < count)
        codes << NewInviteCode();
    const QString now = AdminContext::Time(QDateTime::currentMSecsSinceEpoch());
    // All codes are stored in one call with the same creation time, before any is printed.
    if (!storage->addInvites(codes, now, &why))
        return context.refuse(why);
    if (!context.audit(QStringLiteral("invite"), {}, QStringLiteral("%1 codes").arg(count)))
        return AdminStatus::Refused;
    // Codes are printed only after storing and auditing succeeded, one report per code, so each
    // printed line is a code that was stored.
    for (const QString& code : codes)
        context.report(code, {{QStringLiteral("invite"), code}});
    return AdminStatus::Done;
}

const AdminRegistration InviteCommandsRegistered{
    {QStringLiteral("invite"), QStringLiteral("[--count N]"),
     QStringLiteral("print N (default 1, at most 1000) new invite codes for --signup invite, "
                    "one per line; each makes one account"),
     Invite},
};

} // namespace

} // namespace tolvane::server::admin
