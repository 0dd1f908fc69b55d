// The server's bot player: its profile and its choice of play, built on the rules' hints.
#pragma once

#include "rules/rules.h"
#include "server/table/Namespace.h"
#include "server/table/PlayerProfile.h"

#include <QRandomGenerator>
#include <QSet>
#include <vector>

namespace tolvane::server::table
{

class Bot
{
public:
    struct Choice {
        bool pass = false;
        std::vector<int> cardIds; // the play, when not a pass
    };

    // A fresh bot: Chinese nickname (none of takenNicknames while its sex has one left), avatar
    // of its sex, coins, level and title. The account is "robot" and a number not in
    // takenAccounts.
    static PlayerProfile MakeProfile(QRandomGenerator& random,
                                     const QSet<QByteArray>& takenAccounts,
                                     std::int64_t minimumCoins,
                                     const QSet<QString>& takenNicknames = {});

    // Leading: the whole hand when it is one combination, else the lowest group. Following: the
    // cheapest non-bomb that beats the last play; a bomb only for a trick worth 10 points or more
    // or to go out; otherwise a pass.
    static Choice Decide(const std::vector<rules::CardWord>& hand, bool mustLead, int lastType,
                         const std::vector<rules::CardWord>& lastCards, int trickPoints);
};

} // namespace tolvane::server::table
