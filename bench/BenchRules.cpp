// Hint search and classification over full 14-card hands.
#include "rules/rules.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <bit>
#include <random>
#include <vector>

using namespace rules;

namespace
{

// Each rank's i-th card takes suit suits[i], and jokers take suit 0. id counts up across the whole
// hand, so no two cards share one. The hand is sorted so that the benchmarks pass it in SortHand's
// order.
std::vector<CardWord> Hand(std::initializer_list<std::pair<int, int>> rankCounts)
{
    std::vector<CardWord> hand;
    const int suits[] = {Spades, Hearts, Clubs, Diamonds};
    int id = 0;
    for (auto [rank, n] : rankCounts)
        for (int i = 0; i < n; ++i)
            hand.push_back(MakeCard(rank >= kSmallJoker ? 0 : suits[i], rank, id++));
    SortHand(hand.data(), static_cast<int>(hand.size()));
    return hand;
}

// 4 4 4 6 5: the lowest triple, so every triple of the hand beats it.
const std::vector<CardWord> kLastTripleWithTwo = {MakeCard(Spades, 5, 0), MakeCard(Spades, 4, 0),
                                                  MakeCard(Hearts, 4, 0), MakeCard(Clubs, 4, 0),
                                                  MakeCard(Spades, 6, 0)};

// Each iteration asks FindHints for the 5-card TripleWithTwo plays that beat kLastTripleWithTwo.
// The count from the last iteration is reported as "candidates", and DoNotOptimize on the text
// keeps the call from being removed.
void RunHints(benchmark::State& state, const std::vector<CardWord>& hand)
{
    int count = 0;
    for (auto _ : state) {
        const Hints hints = FindHints(TripleWithTwo, 5, kLastTripleWithTwo.data(), hand.data(),
                                      static_cast<int>(hand.size()));
        count = hints.count;
        benchmark::DoNotOptimize(hints.text.data());
    }
    state.counters["candidates"] = count;
}

// Two triples and eight single ranks: the single-and-other-card search peaks here.
void BM_FindHints_TriplesAndSingles(benchmark::State& state)
{
    // 3 + 3 + eight singles = 14 cards.
    RunHints(state, Hand({{9, 3},
                          {11, 3},
                          {7, 1},
                          {8, 1},
                          {12, 1},
                          {14, 1},
                          {15, 1},
                          {16, 1},
                          {kSmallJoker, 1},
                          {kBigJoker, 1}}));
}
BENCHMARK(BM_FindHints_TriplesAndSingles);

// Four triples and a pair.
void BM_FindHints_TriplesAndPairs(benchmark::State& state)
{
    // 4 × 3 + 2 = 14 cards.
    RunHints(state, Hand({{7, 3}, {8, 3}, {9, 3}, {11, 3}, {12, 2}}));
}
BENCHMARK(BM_FindHints_TriplesAndPairs);

// Three triples, a pair, a single, with point cards for the bomb steps.
void BM_FindHints_Mixed(benchmark::State& state)
{
    // 3 + 3 + 1 + 3 + 2 + 1 + 1 = 14 cards.
    RunHints(state, Hand({{13, 3}, {10, 3}, {5, 1}, {9, 3}, {12, 2}, {14, 1}, {kBigJoker, 1}}));
}
BENCHMARK(BM_FindHints_Mixed);

// Every subset of one to five cards of a 14-card hand, in hand order (3472 calls per iteration).
void BM_ClassifyPlay_AllSubsets(benchmark::State& state)
{
    const std::vector<CardWord> hand =
        Hand({{13, 3}, {10, 3}, {5, 1}, {9, 3}, {12, 2}, {14, 1}, {kBigJoker, 1}});
    std::vector<std::vector<CardWord>> subsets;
    // Bit i of mask picks hand[i], so each subset keeps hand order. The masks with more than five
    // bits are skipped. The subsets are built before the timed loop, so only ClassifyPlay is
    // measured.
    for (unsigned mask = 1; mask < (1u << 14); ++mask) {
        if (std::popcount(mask) > 5)
            continue;
        std::vector<CardWord> cards;
        for (int i = 0; i < 14; ++i)
            if (mask & (1u << i))
                cards.push_back(hand[i]);
        subsets.push_back(std::move(cards));
    }
    for (auto _ : state)
        for (const auto& cards : subsets)
            benchmark::DoNotOptimize(ClassifyPlay(static_cast<int>(cards.size()), cards.data()));
    // Items are iterations × subsets, so the reported rate is classifications per second.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(subsets.size()));
}
BENCHMARK(BM_ClassifyPlay_AllSubsets);

void BM_SortHand_14(benchmark::State& state)
{
    std::vector<CardWord> deck = NewDeck();
    // The fixed seed deals the same hand on every run, so timings stay comparable between runs.
    std::mt19937 rng(1);
    std::shuffle(deck.begin(), deck.end(), rng);
    const std::vector<CardWord> dealt(deck.begin(), deck.begin() + 14);
    std::vector<CardWord> hand;
    for (auto _ : state) {
        // The copy restores the unsorted deal on each iteration; without it, every iteration after
        // the first would sort an already sorted hand. The copy falls inside the timed loop.
        hand = dealt;
        SortHand(hand.data(), 14);
        benchmark::DoNotOptimize(hand.data());
    }
}
BENCHMARK(BM_SortHand_14);

} // namespace
