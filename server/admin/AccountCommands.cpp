// add-account and remove-account.
#include "server/Accounts.h"
#include "server/admin/AdminArguments.h"
#include "server/admin/AdminContext.h"

#include <QFile>

namespace
{

std::optional<QByteArray> AccountName(const QString& name, QString* why)
{
    const QByteArray account = name.toLatin1();
    if (!Accounts::IsValidName(account) || QString::fromLatin1(account) != name) {
        *why = QString::fromLatin1(Accounts::NameRule);
        return std::nullopt;
    }
    return account;
}

// The credential on standard input's first line, as the server's --add-account reads it.
std::optional<QByteArray> ReadCredential(QString* why)
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) {
        *why = QStringLiteral("cannot read standard input");
        return std::nullopt;
    }
    QByteArray line = in.readLine(4096);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    std::optional<QByteArray> credential = Accounts::CredentialBytes(QString::fromUtf8(line), why);
    line.fill('\0');
    return credential;
}

AdminStatus AddAccount(AdminContext& context, const QStringList& arguments)
{
    AdminArguments args;
    QString why;
    if (!args.parse(arguments, {QStringLiteral("NAME")}, {}, {}, &why))
        return context.badUse(why);
    const std::optional<QByteArray> account = AccountName(args.at(0), &why);
    if (!account)
        return context.badUse(why);
    const std::optional<QByteArray> credential = ReadCredential(&why);
    if (!credential)
        return context.badUse(why);
    Storage* storage = context.storage();
    if (!storage)
        return AdminStatus::Refused;
    const Accounts::Entry e = Accounts::MakeEntry(*credential);
    if (!storage->storeCredentials({{*account, {e.iterations, e.salt, e.hash}}}, &why))
        return context.refuse(why);
    if (!context.audit(QStringLiteral("add-account"), args.at(0), {}))
        return AdminStatus::Refused;
    context.report(QStringLiteral("account %1 stored").arg(args.at(0)),
                   {{QStringLiteral("action"), QStringLiteral("add-account")},
                    {QStringLiteral("account"), args.at(0)}});
    return AdminStatus::Done;
}

AdminStatus RemoveAccount(AdminContext& context, const QStringList& arguments)
{
    AdminArguments args;
    QString why;
    if (!args.parse(arguments, {QStringLiteral("NAME")}, {}, {}, &why))
        return context.badUse(why);
    const std::optional<QByteArray> account = AccountName(args.at(0), &why);
    if (!account)
        return context.badUse(why);
    Storage* storage = context.storage();
    if (!storage)
        return AdminStatus::Refused;
    if (!storage->removeCredential(*account, &why))
        return context.refuse(why.isEmpty() ? QStringLiteral("no account %1").arg(args.at(0))
                                            : why);
    if (!context.audit(QStringLiteral("remove-account"), args.at(0), {}))
        return AdminStatus::Refused;
    context.report(QStringLiteral("account %1 removed").arg(args.at(0)),
                   {{QStringLiteral("action"), QStringLiteral("remove-account")},
                    {QStringLiteral("account"), args.at(0)}});
    return AdminStatus::Done;
}

const AdminRegistration Registered{
    {QStringLiteral("add-account"), QStringLiteral("NAME"),
     QStringLiteral("store an account; its credential is read from standard input's first line"),
     AddAccount},
    {QStringLiteral("remove-account"), QStringLiteral("NAME"),
     QStringLiteral("remove an account's credential; an empty accounts table still lets nobody in"),
     RemoveAccount},
};

} // namespace
