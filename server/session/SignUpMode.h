// Whether players make their own accounts: anyone, with an invite code, or nobody.
#pragma once

#include "server/session/Namespace.h"

#include <QString>
#include <optional>

namespace tolvane::server::session
{

enum class SignUpMode { Closed, Invite, Open };

inline std::optional<SignUpMode> ParseSignUpMode(const QString& text)
{
    if (text == QLatin1String("closed"))
        return SignUpMode::Closed;
    if (text == QLatin1String("invite"))
        return SignUpMode::Invite;
    if (text == QLatin1String("open"))
        return SignUpMode::Open;
    return std::nullopt;
}

} // namespace tolvane::server::session
