// Whether a login may play here, decided from the request and what is stored for its account.
// Pure: the caller looks the stored credential up first, so the costly hash can run anywhere.
#pragma once

#include "server/session/Accounts.h"
#include "server/session/Namespace.h"
#include "wire/ClientMessages.h"

#include <QString>
#include <optional>

namespace tolvane::server::session
{

struct CredentialCheck {
    bool required = true; // false while no account is stored: anyone logs in as anyone
    std::optional<Accounts::Entry> stored; // the account's, when it exists
    Accounts::Entry standIn;               // hashed for an unknown account, to cost the same
};

struct LoginVerdict {
    bool accepted = false;
    QString why;              // for the log when refused
    bool unavailable = false; // the accounts could not be read: no fault of the peer's
};

// Accounts are printable ASCII of 1..16 bytes so that they are safe in every field and the log.
bool IsAcceptableAccount(const QByteArray& account);
LoginVerdict Authenticate(const wire::Login& request, const CredentialCheck& check);

} // namespace tolvane::server::session
