// The one answer to every kind of login, accepted or refused: a login result (18), or for a
// reconnect login a reconnect result (29). The web address goes only with a seat or a table to
// watch.
#pragma once

#include "server/session/Namespace.h"
#include "wire/Packet.h"

#include <QByteArray>

namespace tolvane::server::session
{

enum class LoginKind {
    Login,      // 18: a seat
    Reconnect,  // 28: a held seat back
    Watch,      // 26: a table to watch
    SeatChoice, // 32: the hall's choice of table, kept for the next login
};

// What every login result says besides its outcome (the server's options).
struct LoginTerms {
    int timeoutLimit = 0;
    int turnSeconds = 0;
    QByteArray webUrl;
};

wire::Packet LoginAnswer(LoginKind kind, int outcome, const LoginTerms& terms);

} // namespace tolvane::server::session
