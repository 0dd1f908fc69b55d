// The rules a name a player chooses for a new account must meet, each refusal saying which in
// words for the player. Plain data: whoever signs a player up asks whether the folded form is
// taken.
#pragma once

#include "server/session/Namespace.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace tolvane::server::session
{

class AccountName
{
public:
    enum class Verdict {
        Accepted,
        Length,      // 1..MaxBytes bytes in GBK
        NotGbk,      // a character GBK cannot carry
        Control,     // a control or format character (line breaks, bidi marks, …)
        Separator,   // '$', ':' or a space: they cut the hall's line or the accounts file
        LeadingDash, // would read as an option where the hall starts the client
        Reserved,    // a bot's or the house's
        Taken,       // differs from an existing name only by case or width
    };

    static constexpr int MaxBytes = 16; // the login packet's account field

    // What the name is stored and logged in as: its GBK bytes.
    static QByteArray Bytes(const QString& name);
    // The form two names that look alike share (compatibility-normalised, case-folded): 'Ａｎｎ'
    // and 'ann' are one name.
    static QString Folded(const QString& name);
    // taken(folded): whether an account with that folded name exists.
    static Verdict Check(const QString& name, const std::function<bool(const QString&)>& taken);
    // The refusal for the player, in Chinese; empty for Accepted.
    static QString Why(Verdict verdict);
};

} // namespace tolvane::server::session
