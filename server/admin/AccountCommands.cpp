// add-account, reset-credential and remove-account.
#include "server/admin/AdminArguments.h"
#include "server/admin/AdminContext.h"
#include "server/admin/Namespace.h"
#include "server/session/Accounts.h"

#include <QFile>

namespace tolvane::server::admin
{

namespace
{

std::optional<QByteArray> AccountName(const QString& name, QString* why)
{
    // StoredName gives the name in the form storage keeps, or nothing when the name breaks the
    // rule. In that case why carries the rule text for the user.
    const std::optional<QByteArray> account = Accounts::StoredName(name);
    if (!account)
        *why = QString::fromLatin1(Accounts::NameRule);
    return account;
}

// The one NAME argument, checked as the server checks an account's name.
std::optional<QByteArray> AccountArgument(AdminArguments& args, const QStringList& arguments,
                                          QString* why)
{
    // Exactly one plain argument and no options or flags. A "--" before it lets through a name
    // that begins with "--".
    if (!args.parse(arguments, {QStringLiteral("NAME")}, {}, {}, why))
        return std::nullopt;
    return AccountName(args.at(0), why);
}

// The audit row, then what was done for the one who asked.
AdminStatus Recorded(AdminContext& context, const QString& action, const QString& name,
                     const QString& done)
{
    // The change is already stored when this runs. A failed audit row still turns the exit status
    // into Refused and prints no report.
    if (!context.audit(action, name, {}))
        return AdminStatus::Refused;
    // For add-account the line reads "account NAME stored". In JSON, the same fact is an object
    // with action and account keys.
    context.report(QStringLiteral("account %1 %2").arg(name, done),
                   {{QStringLiteral("action"), action}, {QStringLiteral("account"), name}});
    return AdminStatus::Done;
}

// The credential on standard input's first line, as the server's --add-account reads it.
std::optional<QByteArray> ReadCredential(QString* why)
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) {
        *why = QStringLiteral("cannot read standard input");
        return std::nullopt;
    }
    // Reads at most 4096 bytes of the first line.
    QByteArray line = in.readLine(4096);
    // Strips "\r\n" as well as "\n", so a line ending typed on another system never becomes part
    // of the credential.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    std::optional<QByteArray> credential = Accounts::CredentialBytes(QString::fromUtf8(line), why);
    // Overwrites the raw bytes in this buffer once they have been converted.
    line.fill('\0');
    return credential;
}

// An account's credential from standard input, stored; existing: only for an account that has
// one already, so a mistyped name never becomes an account.
AdminStatus StoreCredential(AdminContext& context, const QStringList& arguments, bool existing,
                            const QString& action, const QString& done)
{
    AdminArguments args;
    QString why;
    // The name is checked before standard input is read, so a bad name fails without consuming the
    // credential.
    const std::optional<QByteArray> account = AccountArgument(args, arguments, &why);
    if (!account)
        return context.badUse(why);
    const std::optional<QByteArray> credential = ReadCredential(&why);
    if (!credential)
        return context.badUse(why);
    Storage* storage = context.storage();
    if (!storage)
        return AdminStatus::Refused;
    bool failed = false;
    // For a reset, the account must already have a credential. failed tells a storage error
    // (report its why) apart from an account that simply has none.
    if (existing && !storage->credential(*account, &failed, &why))
        return context.refuse(failed ? why : QStringLiteral("no account %1").arg(args.at(0)));
    // MakeEntry derives the iterations, salt and hash. They are stored as a one-entry map keyed by
    // the account.
    const Accounts::Entry e = Accounts::MakeEntry(*credential);
    if (!storage->storeCredentials({{*account, {e.iterations, e.salt, e.hash}}}, &why))
        return context.refuse(why);
    return Recorded(context, action, args.at(0), done);
}

AdminStatus AddAccount(AdminContext& context, const QStringList& arguments)
{
    return StoreCredential(context, arguments, false, QStringLiteral("add-account"),
                           QStringLiteral("stored"));
}

// For a player who forgot theirs.
AdminStatus ResetCredential(AdminContext& context, const QStringList& arguments)
{
    return StoreCredential(context, arguments, true, QStringLiteral("reset-credential"),
                           QStringLiteral("credential reset"));
}

AdminStatus RemoveAccount(AdminContext& context, const QStringList& arguments)
{
    AdminArguments args;
    QString why;
    const std::optional<QByteArray> account = AccountArgument(args, arguments, &why);
    if (!account)
        return context.badUse(why);
    Storage* storage = context.storage();
    if (!storage)
        return AdminStatus::Refused;
    // An empty why after a failed removal means there was no such account; otherwise why holds the
    // storage's own error.
    if (!storage->removeCredential(*account, &why))
        return context.refuse(why.isEmpty() ? QStringLiteral("no account %1").arg(args.at(0))
                                            : why);
    return Recorded(context, QStringLiteral("remove-account"), args.at(0),
                    QStringLiteral("removed"));
}

// Built at namespace scope, so its constructor adds the three commands to the registry before main
// runs.
const AdminRegistration AccountCommandsRegistered{
    {QStringLiteral("add-account"), QStringLiteral("NAME"),
     QStringLiteral("store an account; its credential is read from standard input's first line"),
     AddAccount},
    {QStringLiteral("reset-credential"), QStringLiteral("NAME"),
     QStringLiteral("give an existing account a new credential, read from standard input's "
                    "first line (for a player who forgot theirs)"),
     ResetCredential},
    {QStringLiteral("remove-account"), QStringLiteral("NAME"),
     QStringLiteral("remove an account's credential; an empty accounts table still lets nobody in"),
     RemoveAccount},
};

} // namespace

} // namespace tolvane::server::admin
