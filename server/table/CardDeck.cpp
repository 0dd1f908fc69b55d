/*
 * Maps card ids to the card words of one deck built once by the rules library, sums card points
 * through that library, and produces a shuffled id order from the caller's generator.
 */
#include "server/table/CardDeck.h"

#include "server/table/Namespace.h"

#include <utility>

namespace tolvane::server::table
{

rules::CardWord CardDeck::WordOf(int id)
{
    static const std::vector<rules::CardWord> deck = rules::NewDeck();
    // An id outside the deck gives word 0 instead of failing.
    if (id < 0 || id >= static_cast<int>(deck.size()))
        return 0;
    return deck[static_cast<size_t>(id)];
}

int CardDeck::PointsOf(rules::CardWord word)
{
    return rules::PointsOf(word);
}

int CardDeck::PointsOf(const std::vector<rules::CardWord>& words)
{
    int sum = 0;
    for (const rules::CardWord w : words)
        sum += PointsOf(w);
    return sum;
}

std::vector<int> CardDeck::Shuffled(QRandomGenerator& random)
{
    std::vector<int> ids(CardCount);
    for (int i = 0; i < CardCount; ++i)
        ids[i] = i;
    // Each position from the end swaps with a random position at or before it; for example, i = 53
    // draws from 0..53.
    for (int i = CardCount - 1; i > 0; --i)
        std::swap(ids[i], ids[random.bounded(i + 1)]);
    return ids;
}

} // namespace tolvane::server::table
