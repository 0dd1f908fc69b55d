/*
 * Turns card ids into packed card words, scores them, and shuffles the ids. Points come from rank
 * alone: rank 5 scores 5, ranks 10 and 13 score 10.
 */
#include "server/CardDeck.h"

#include <utility>

// Low byte is the suit bit 1 << (id / 13), bits 8–15 the rank 4 + id % 13, and the top byte the
// id. For id 14 this gives 0x0E000502. Ids 52 and 53 have no suit bit and ranks 17 and 18; ids out
// of range give 0.
rules::CardWord CardDeck::WordOf(int id)
{
    if (id < 0 || id >= CardCount)
        return 0;
    int suit = 0;
    int rank = 0;
    if (id == 52) {
        rank = 17;
    } else if (id == 53) {
        rank = 18;
    } else {
        suit = 1 << (id / 13);
        rank = 4 + id % 13;
    }
    return static_cast<rules::CardWord>(static_cast<std::uint32_t>(suit) |
                                        static_cast<std::uint32_t>(rank) << 8 |
                                        static_cast<std::uint32_t>(id) << 24);
}

int CardDeck::PointsOf(rules::CardWord word)
{
    switch (RankOf(word)) {
    case 5:
        return 5;
    case 10:
    case 13:
        return 10;
    default:
        return 0;
    }
}

int CardDeck::PointsOf(const std::vector<rules::CardWord>& words)
{
    int sum = 0;
    for (const rules::CardWord w : words)
        sum += PointsOf(w);
    return sum;
}

// Fisher–Yates: each position from the end swaps with a uniformly chosen one at or before it.
std::vector<int> CardDeck::Shuffled(QRandomGenerator& random)
{
    std::vector<int> ids(CardCount);
    for (int i = 0; i < CardCount; ++i)
        ids[i] = i;
    for (int i = CardCount - 1; i > 0; --i)
        std::swap(ids[i], ids[random.bounded(i + 1)]);
    return ids;
}
