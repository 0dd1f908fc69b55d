/*
 * Builds random profiles for bot seats and chooses a bot's play from its hand. MakeProfile picks
 * an account number not yet taken, a nickname not yet at the table where one is free, and random
 * standing. Decide sorts a copy of the hand. When leading, it plays the whole hand if that is one
 * combination of at most five cards, else the rules' lead hint, else a single card. When
 * following, it walks the rules' hint candidates and plays the first valid one below PointTrio. It
 * holds the first stronger one until the trick is worth it or it empties the hand, and passes
 * otherwise.
 */
#include "server/table/Bot.h"

#include "server/table/CardDeck.h"
#include "server/table/Namespace.h"

#include <QStringList>
#include <algorithm>

namespace tolvane::server::table
{

namespace
{

const QStringList& MaleNames()
{
    static const QStringList names = {
        QStringLiteral("风清扬"),   QStringLiteral("令狐冲"),   QStringLiteral("老张头"),
        QStringLiteral("牌桌小王"), QStringLiteral("海河渔夫"), QStringLiteral("金刚葫芦"),
        QStringLiteral("胡同大爷"), QStringLiteral("麻花哥"),   QStringLiteral("狗不理"),
        QStringLiteral("独孤求败"),
    };
    return names;
}

const QStringList& FemaleNames()
{
    static const QStringList names = {
        QStringLiteral("小龙女"),   QStringLiteral("黄蓉"),     QStringLiteral("梅花三弄"),
        QStringLiteral("月下独酌"), QStringLiteral("春风十里"), QStringLiteral("杨柳青青"),
        QStringLiteral("快乐小鱼"), QStringLiteral("红桃皇后"), QStringLiteral("茉莉花"),
        QStringLiteral("阿朱"),
    };
    return names;
}

const QStringList& Regions()
{
    static const QStringList regions = {QStringLiteral("天津"), QStringLiteral("北京"),
                                        QStringLiteral("上海"), QStringLiteral("广州"),
                                        QStringLiteral("河北"), QStringLiteral("山东")};
    return regions;
}

// Example: level 25 fails the first test and passes level >= 20, giving the second title; any
// level under 10 gets the last one.
QString TitleForLevel(int level)
{
    if (level >= 30)
        return QStringLiteral("一代宗师");
    if (level >= 20)
        return QStringLiteral("牌坛高手");
    if (level >= 10)
        return QStringLiteral("老牌友");
    return QStringLiteral("新手上路");
}

// Keeps the order of words, so ids[i] is the id of words[i].
std::vector<int> IdsOf(const std::vector<rules::CardWord>& words)
{
    std::vector<int> ids;
    for (const rules::CardWord w : words)
        ids.push_back(CardDeck::IdOf(w));
    return ids;
}

} // namespace

PlayerProfile Bot::MakeProfile(QRandomGenerator& random, const QSet<QByteArray>& takenAccounts,
                               std::int64_t minimumCoins, const QSet<QString>& takenNicknames)
{
    PlayerProfile p;
    p.bot = true;
    // Each attempt widens the draw: attempt 0 gives robot100 to robot999, and attempt k reaches
    // robot999+k. This lowers the chance of running out when the low numbers are all taken.
    for (int attempt = 0; attempt < 10000; ++attempt) {
        p.account = "robot" + QByteArray::number(100 + random.bounded(900 + attempt));
        if (!takenAccounts.contains(p.account))
            break;
    }
    // 0 or 1; 1 takes the male names and an "m" avatar, 0 the female names and a "w" avatar.
    p.sex = random.bounded(2);
    const QStringList& names = p.sex == 1 ? MaleNames() : FemaleNames();
    // Two players of one name at a table cannot be told apart.
    QStringList free;
    for (const QString& name : names)
        if (!takenNicknames.contains(name))
            free << name;
    // When every name of the chosen list is taken, the full list is used, so a nickname is always
    // set even if it repeats one at the table.
    const QStringList& pool = free.isEmpty() ? names : free;
    p.nickname = pool[random.bounded(static_cast<int>(pool.size()))];
    // Gives m1 to m10 or w1 to w10.
    p.avatar = QByteArray(p.sex == 1 ? "m" : "w") + QByteArray::number(1 + random.bounded(10));
    p.region = Regions()[random.bounded(static_cast<int>(Regions().size()))];
    // A score from 0 to 3999, from which the level and then the title follow.
    p.scorePoints = random.bounded(4000);
    p.level = PlayerProfile::LevelForScore(p.scorePoints);
    p.title = TitleForLevel(p.level);
    p.credit = 100;
    // At least four times minimumCoins, with a floor of 20000, plus 0 to 199999. Example:
    // minimumCoins 10000 gives 40000 to 239999.
    p.coins = std::max<std::int64_t>(minimumCoins * 4, 20000) + random.bounded(200000);
    p.logins = 1 + random.bounded(2000);
    p.drops = random.bounded(20);
    p.wins = random.bounded(1000);
    p.losses = random.bounded(1000);
    return p;
}

Bot::Choice Bot::Decide(const std::vector<rules::CardWord>& handIn, bool mustLead, int lastType,
                        const std::vector<rules::CardWord>& lastCards, int trickPoints)
{
    Choice choice;
    std::vector<rules::CardWord> hand = handIn;
    const int count = static_cast<int>(hand.size());
    // Nothing to play, so a pass.
    if (count == 0) {
        choice.pass = true;
        return choice;
    }
    rules::SortHand(hand.data(), count);

    if (mustLead) {
        // A hand of five cards or fewer that is one valid combination goes out in a single play.
        if (count <= 5 && rules::ClassifyPlay(count, hand.data()) != rules::NoCombination) {
            choice.cardIds = IdsOf(hand);
            return choice;
        }
        std::vector<rules::CardWord> group;
        // Slots outside the hand are dropped. An empty group, one over five cards, or one that is
        // not a combination falls back to the sorted hand's last card alone.
        for (const int slot : rules::LeadHint(hand.data(), count)) {
            if (slot >= 0 && slot < count)
                group.push_back(hand[slot]);
        }
        if (group.empty() || group.size() > 5 ||
            rules::ClassifyPlay(static_cast<int>(group.size()), group.data()) ==
                rules::NoCombination)
            group = {hand.back()};
        choice.cardIds = IdsOf(group);
        return choice;
    }

    std::vector<rules::CardWord> last;
    // The previous play's words are converted with LastPlayWordOf before hints are found or
    // compared.
    for (const rules::CardWord w : lastCards)
        last.push_back(rules::LastPlayWordOf(w));
    const rules::Hints hints =
        rules::FindHints(lastType, static_cast<int>(last.size()), last.data(), hand.data(), count);
    std::vector<rules::CardWord> bomb;
    for (int index = 0; index < hints.count; ++index) {
        const std::vector<int> picked = rules::HintCandidate(hints.text, index);
        // The sorted copy is only a check that the candidate is non-empty, at most five cards,
        // inside the hand and free of repeated slots. The cards are taken in the order of picked,
        // then sorted.
        std::vector<int> unique = picked;
        std::sort(unique.begin(), unique.end());
        if (unique.empty() || unique.size() > 5 || unique.front() < 0 || unique.back() >= count ||
            std::adjacent_find(unique.begin(), unique.end()) != unique.end())
            continue;
        std::vector<rules::CardWord> cards;
        for (const int slot : picked)
            cards.push_back(hand[static_cast<size_t>(slot)]);
        rules::SortHand(cards.data(), static_cast<int>(cards.size()));
        const int n = static_cast<int>(cards.size());
        const int type = rules::ClassifyPlay(n, cards.data());
        if (type == rules::NoCombination ||
            !rules::BeatsLastPlay(cards.data(), n, type, last.data(), static_cast<int>(last.size()),
                                  lastType))
            continue;
        // Types below PointTrio are played at once. The first valid candidate of PointTrio or
        // above is kept in bomb instead.
        if (type < rules::PointTrio) {
            choice.cardIds = IdsOf(cards);
            return choice;
        }
        if (bomb.empty())
            bomb = cards;
    }
    // The held candidate is played only when the trick carries at least 10 points or it is the
    // whole hand. Example: trickPoints 5 with eight cards left and a three-card bomb gives a pass.
    if (!bomb.empty() && (trickPoints >= 10 || bomb.size() == hand.size())) {
        choice.cardIds = IdsOf(bomb);
        return choice;
    }
    choice.pass = true;
    return choice;
}

} // namespace tolvane::server::table
