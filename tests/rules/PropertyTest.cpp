// The positional rules checked against order-free definitions over random deals.
#include "TestCards.h"

#include <algorithm>
#include <bit>
#include <gtest/gtest.h>
#include <map>
#include <random>

using namespace rules;

namespace
{

// --- Order-free definitions ---

std::vector<int> RankCounts(const std::vector<CardWord>& cards)
{
    // Counts cards per rank, then keeps only the counts sorted largest first, so a full house
    // gives {3, 2} whatever the card order; this shape is what makes the definitions below
    // order-free.
    std::map<int, int> byRank;
    for (CardWord c : cards)
        ++byRank[RankOf(c)];
    std::vector<int> counts;
    for (const auto& [rank, n] : byRank)
        counts.push_back(n);
    std::sort(counts.rbegin(), counts.rend());
    return counts;
}

// Classifies from the count shape and the sorted ranks only, ignoring card order and ids;
// ClassifyPlay must agree with it on each hand-order subset tested.
int OrderFreeType(const std::vector<CardWord>& cards)
{
    using V = std::vector<int>;
    const V counts = RankCounts(cards);
    std::vector<int> ranks;
    for (CardWord c : cards)
        ranks.push_back(RankOf(c));
    std::sort(ranks.begin(), ranks.end());
    switch (cards.size()) {
    case 1:
        return Single;
    case 2:
        if (counts == V{2})
            return Pair;
        // Sorted, both joker orders equal {kSmallJoker, kBigJoker}.
        return ranks == V{kSmallJoker, kBigJoker} ? JokerPair : NoCombination;
    case 3:
        if (counts == V{3})
            return Triple;
        if (ranks == V{kRankFive, kRankTen, kRankKing}) {
            // Suits compare as whole bytes, as ClassifyPlay does.
            const bool suited = SuitByteOf(cards[0]) == SuitByteOf(cards[1]) &&
                                SuitByteOf(cards[1]) == SuitByteOf(cards[2]);
            return suited ? PointTrioSuited : PointTrio;
        }
        return NoCombination;
    case 4:
        // Four cards: {4} is a bomb, {3, 1} a triple with a kicker, and two pairs {2, 2} nothing.
        return counts == V{4} ? FourOfAKind : counts == V{3, 1} ? TripleWithOne : NoCombination;
    case 5:
        // Five cards: {4, 1}, {3, 2} and {3, 1, 1} are the only shapes that play; six or more
        // cards never do.
        if (counts == V{4, 1})
            return FourWithOne;
        if (counts == V{3, 2})
            return TripleWithPair;
        return counts == V{3, 1, 1} ? TripleWithTwo : NoCombination;
    default:
        return NoCombination;
    }
}

// The rank held most often: the single's, pair's, triple's or four's rank.
int MainRank(const std::vector<CardWord>& cards)
{
    // Scans ranks upward and keeps the first strictly greatest count, so ties go to the lower
    // rank; for 9 9 9 6 6 the 9 wins with 3.
    std::map<int, int> byRank;
    for (CardWord c : cards)
        ++byRank[RankOf(c)];
    int best = -1, most = 0;
    for (const auto& [rank, n] : byRank)
        if (n > most) {
            most = n;
            best = rank;
        }
    return best;
}

// Takes every type from PointTrio upward as a bomb, relying on the type numbers putting bombs last
// in strength order. Against a bomb only a higher bomb type wins, except that two fours compare
// ranks. Against anything else any bomb wins; otherwise the play must be the same kind, or a
// TripleWithPair over a TripleWithTwo, with a higher main rank.
bool OrderFreeBeats(const std::vector<CardWord>& play, int type, const std::vector<CardWord>& last,
                    int lastType)
{
    const bool bomb = type >= PointTrio;
    if (lastType >= PointTrio) {
        if (type == FourOfAKind && lastType == FourOfAKind)
            return MainRank(play) > MainRank(last);
        // For example, SJ BJ (JokerPair) beats a suited point trio, but a plain point trio does
        // not.
        return bomb && type > lastType;
    }
    if (bomb)
        return true;
    // 10 10 10 5 5 beats 9 9 9 6 4 because main ranks compare the triples, 10 over 9; the reverse
    // kind change is refused.
    const bool sameKind = type == lastType || (lastType == TripleWithTwo && type == TripleWithPair);
    return sameKind && MainRank(play) > MainRank(last);
}

// --- Random deals ---

// Half of the deals come from a deck of only 5, 9, 10, K, 3 and the jokers, so that triples,
// fours, point trios and joker pairs turn up often.
std::vector<CardWord> DealSortedHand(std::mt19937& rng, bool rich, int size = 14)
{
    std::vector<CardWord> deck = NewDeck();
    if (rich) {
        std::erase_if(deck, [](CardWord c) {
            const int r = RankOf(c);
            return r != 5 && r != 9 && r != 10 && r != 13 && r != 16 && r < kSmallJoker;
        });
    }
    std::shuffle(deck.begin(), deck.end(), rng);
    // Keeps the top size cards of the shuffled deck; size must not exceed the deck, which for the
    // rich deck is what survives the filter.
    deck.resize(size);
    // Sorting into hand order gives the card order the positional rules are written for.
    SortHand(deck.data(), size);
    return deck;
}

// Bit i of mask selects hand[i]; cards keep their hand order, so a subset is what raising those
// slots would play. Bits at or past hand.size() select nothing.
std::vector<CardWord> Pick(const std::vector<CardWord>& hand, unsigned mask)
{
    std::vector<CardWord> out;
    for (std::size_t i = 0; i < hand.size(); ++i)
        if (mask & (1u << i))
            out.push_back(hand[i]);
    return out;
}

// A play together with its ClassifyPlay type, which RandomPlays never lets be NoCombination.
struct Play {
    std::vector<CardWord> cards;
    int type;
};

// Deals fresh 14-card hands and tries 400 random masks per deal, keeping each subset that forms a
// combination, until at least wanted are found; the last deal can overshoot the total.
std::vector<Play> RandomPlays(std::mt19937& rng, int wanted)
{
    std::vector<Play> plays;
    // 1 to 2^14 − 1 covers every non-empty subset of 14 slots.
    std::uniform_int_distribution<unsigned> maskOf(1, (1u << 14) - 1);
    while (static_cast<int>(plays.size()) < wanted) {
        const std::vector<CardWord> hand = DealSortedHand(rng, rng() % 2 == 0);
        for (int tries = 0; tries < 400; ++tries) {
            const unsigned mask = maskOf(rng);
            // More than five cards never form a play, so they are skipped before classifying.
            if (std::popcount(mask) > 5)
                continue;
            std::vector<CardWord> cards = Pick(hand, mask);
            const int type = ClassifyPlay(static_cast<int>(cards.size()), cards.data());
            if (type != NoCombination)
                plays.push_back({std::move(cards), type});
        }
    }
    return plays;
}

} // namespace

TEST(Properties, ClassifyPlayMatchesOrderFreeDefinitionOnHandOrderSubsets)
{
    // A fixed seed makes any failure repeat with the same deals.
    std::mt19937 rng(20240611);
    int subsets = 0;
    std::map<int, int> seen;
    for (int deal = 0; deal < 8; ++deal) {
        const std::vector<CardWord> hand = DealSortedHand(rng, deal % 2 == 1);
        // Walks every subset of up to five of the 14 cards: 14 + 91 + 364 + 1001 + 2002 = 3472 per
        // deal, 27776 over 8 deals.
        for (unsigned mask = 1; mask < (1u << 14); ++mask) {
            if (std::popcount(mask) > 5)
                continue;
            const std::vector<CardWord> cards = Pick(hand, mask);
            const int type = ClassifyPlay(static_cast<int>(cards.size()), cards.data());
            // Stops at the first mismatch, printing the cards with Names.
            ASSERT_EQ(type, OrderFreeType(cards)) << testcards::Names(cards);
            ++seen[type];
            ++subsets;
        }
    }
    EXPECT_GE(subsets, 10000);
    // Every type must turn up, which shows the rich deals reach the rare combinations.
    for (int type = NoCombination; type <= FourOfAKind; ++type)
        EXPECT_GT(seen[type], 0) << "no subset of type " << type;
}

TEST(Properties, BeatsLastPlayMatchesOrderFreeDefinition)
{
    std::mt19937 rng(77);
    // byType indexes the plays by type so that an opponent of the same kind can be drawn.
    const std::vector<Play> plays = RandomPlays(rng, 6000);
    std::map<int, std::vector<int>> byType;
    for (int i = 0; i < static_cast<int>(plays.size()); ++i)
        byType[plays[i].type].push_back(i);

    int beats = 0, pairs = 0;
    for (; pairs < 20000; ++pairs) {
        const Play& last = plays[rng() % plays.size()];
        // Half the time a play of the same kind, so that key ranks are really compared.
        int kind = last.type;
        // For a TripleWithTwo, half of the same-kind draws come from TripleWithPair, the one
        // cross-type comparison the rules allow.
        if (last.type == TripleWithTwo && rng() % 2 == 0)
            kind = TripleWithPair;
        const std::vector<int>& bucket = byType[kind];
        // If that bucket is empty, or the coin says so, any play is drawn.
        const Play& play = (rng() % 2 == 0 && !bucket.empty())
                               ? plays[bucket[rng() % bucket.size()]]
                               : plays[rng() % plays.size()];
        // The table keeps the last play without sort marks or ids.
        std::vector<CardWord> lastCards = last.cards;
        for (CardWord& c : lastCards)
            c = LastPlayWordOf(c);
        const bool got =
            BeatsLastPlay(play.cards.data(), static_cast<int>(play.cards.size()), play.type,
                          lastCards.data(), static_cast<int>(lastCards.size()), last.type);
        // The reference sees hand-form cards on both sides, so agreement shows BeatsLastPlay reads
        // the table form correctly.
        ASSERT_EQ(got, OrderFreeBeats(play.cards, play.type, last.cards, last.type))
            << testcards::Names(play.cards) << " (" << play.type << ") over "
            << testcards::Names(last.cards) << " (" << last.type << ")";
        beats += got;
    }
    // Wins must be neither rare nor near-universal: of 20000 pairs, more than 2000 and fewer than
    // 18000, so both answers are exercised.
    EXPECT_GT(beats, pairs / 10);
    EXPECT_LT(beats, pairs - pairs / 10);
}

TEST(Properties, EveryHintCandidateIsALegalPlayThatBeatsTheLast)
{
    std::mt19937 rng(4242);
    const std::vector<Play> lasts = RandomPlays(rng, 6000);
    std::map<int, std::vector<int>> byType;
    for (int i = 0; i < static_cast<int>(lasts.size()); ++i)
        byType[lasts[i].type].push_back(i);
    int candidates = 0;
    std::map<int, int> typesWithHints;
    for (int round = 0; round < 3000; ++round) {
        // Every type of last play equally often; rare ones (bombs) would hardly come up otherwise.
        const std::vector<int>& bucket = byType[1 + static_cast<int>(rng() % 11)];
        ASSERT_FALSE(bucket.empty());
        const Play& last = lasts[bucket[rng() % bucket.size()]];
        std::vector<CardWord> lastCards = last.cards;
        for (CardWord& c : lastCards)
            c = LastPlayWordOf(c);
        // Half the hands hold 14 cards and the rest 1 to 14, so small hands with few candidates
        // are tested too.
        const int size = rng() % 2 == 0 ? 14 : 1 + static_cast<int>(rng() % 14);
        const std::vector<CardWord> hand = DealSortedHand(rng, rng() % 2 == 0, size);
        const Hints hints = FindHints(last.type, static_cast<int>(lastCards.size()),
                                      lastCards.data(), hand.data(), size);
        // Each candidate starts with '#', so count must equal the number of '#', and the index one
        // past the last must give an empty candidate.
        ASSERT_EQ(hints.count, std::count(hints.text.begin(), hints.text.end(), '#'));
        EXPECT_TRUE(HintCandidate(hints.text, hints.count).empty());
        for (int i = 0; i < hints.count; ++i) {
            std::vector<int> places = HintCandidate(hints.text, i);
            std::sort(places.begin(), places.end());
            ASSERT_FALSE(places.empty());
            // Sorted slots must be distinct and inside the hand, so no card is raised twice or
            // read past the deal.
            ASSERT_EQ(std::adjacent_find(places.begin(), places.end()), places.end());
            ASSERT_LT(places.back(), size);
            std::vector<CardWord> raised; // raised cards are collected in slot order
            for (int s : places)
                raised.push_back(hand[s]);
            // Each candidate, gathered in slot order, must pass CheckPlay against the table form
            // of the last play.
            ASSERT_NE(CheckPlay(raised.data(), static_cast<int>(raised.size()), lastCards.data(),
                                static_cast<int>(lastCards.size()), last.type),
                      NoCombination)
                << testcards::Names(raised) << " over " << testcards::Names(last.cards);
            ++candidates;
        }
        if (hints.count > 0)
            ++typesWithHints[last.type];
    }
    // Requiring many candidates and a hint against every type stops the test from passing on empty
    // hint lists.
    EXPECT_GT(candidates, 3000);
    for (int type = Single; type <= FourOfAKind; ++type)
        EXPECT_GT(typesWithHints[type], 0) << "no hint against type " << type;
}
