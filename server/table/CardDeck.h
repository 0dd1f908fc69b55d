// The 54-card deck: card ids 0..53, card words as dealt, points and the shuffle.
#pragma once

#include "rules/rules.h"
#include "server/table/Namespace.h"

#include <QRandomGenerator>
#include <vector>

namespace tolvane::server::table
{

class CardDeck
{
public:
    static constexpr int CardCount = 54;
    static constexpr int TotalPoints = 100;

    // Ids 0..51: suit index × 13 + (rank − 4), suits diamonds, clubs, hearts, spades (flags 1, 2,
    // 4, 8); 52 the small joker, 53 the big joker (suit flag 0).
    static rules::CardWord WordOf(int id);
    static int IdOf(rules::CardWord word) { return (word >> 24) & 0xFF; }
    static int RankOf(rules::CardWord word) { return (word >> 8) & 0xFF; }
    static int SuitOf(rules::CardWord word) { return word & 0xFF; }
    // 5 is worth 5, 10 and K 10, every other card nothing.
    static int PointsOf(rules::CardWord word);
    static int PointsOf(const std::vector<rules::CardWord>& words);

    // Card ids 0..53 in shuffled order (Fisher–Yates on the given generator, so a seed repeats).
    static std::vector<int> Shuffled(QRandomGenerator& random);
};

} // namespace tolvane::server::table
