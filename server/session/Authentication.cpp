#include "server/session/Authentication.h"

#include "server/session/Namespace.h"

namespace tolvane::server::session
{

bool IsAcceptableAccount(const QByteArray& account)
{
    if (account.isEmpty() || account.size() > 16)
        return false;
    for (const char c : account) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x21 || b == 0x7F || b == 0xFF) // GBK text, no spaces or controls
            return false;
    }
    return true;
}

LoginVerdict Authenticate(const wire::Login& request, const CredentialCheck& check)
{
    if (!IsAcceptableAccount(request.account))
        return {false, QStringLiteral("unusable account name")};
    const QString name = QString::fromLatin1(request.account);
    if (request.account.startsWith("robot"))
        return {false, QStringLiteral("%1 is a bot name").arg(name)};
    if (!check.required)
        return {true, {}};
    // An unknown account costs as much as a known one, so timing does not tell them apart.
    const Accounts::Entry& entry = check.stored ? *check.stored : check.standIn;
    if (!Accounts::Matches(entry, request.credential) || !check.stored)
        return {false, QStringLiteral("%1: wrong credential").arg(name)};
    return {true, {}};
}

} // namespace tolvane::server::session
