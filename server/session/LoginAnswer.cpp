/*
 * Builds the packet that answers a login, watch or reconnect request from its outcome code.
 */
#include "server/session/LoginAnswer.h"

#include "server/session/Namespace.h"
#include "wire/ServerMessages.h"

namespace tolvane::server::session
{

wire::Packet LoginAnswer(LoginKind kind, int outcome, const LoginTerms& terms)
{
    const bool accepted = outcome == wire::LoginAccepted;
    // A reconnect is answered only with 1 for accepted or 2 for any other outcome.
    if (kind == LoginKind::Reconnect)
        return wire::EncodeReconnectResult({std::uint8_t(accepted ? 1 : 2)});
    // The web URL goes only with an accepted login or watch; every other answer carries an empty
    // string.
    const bool withUrl = accepted && (kind == LoginKind::Login || kind == LoginKind::Watch);
    return wire::EncodeLoginResult({std::uint8_t(terms.timeoutLimit),
                                    std::uint8_t(terms.turnSeconds), std::uint8_t(outcome),
                                    withUrl ? QString::fromLatin1(terms.webUrl) : QString()});
}

} // namespace tolvane::server::session
