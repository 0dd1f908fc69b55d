#include "TestCards.h"

#include <gtest/gtest.h>

using namespace rules;
using testcards::Card;
using testcards::Cards;
using testcards::LastPlay;

namespace
{

// The hand is written in slot order; the last play as the table keeps it.
Hints Find(const char* last, const char* hand)
{
    const std::vector<CardWord> l = LastPlay(last);
    const std::vector<CardWord> h = Cards(hand);
    const int type = ClassifyPlay(static_cast<int>(l.size()), l.data());
    EXPECT_NE(type, NoCombination) << last;
    return FindHints(type, static_cast<int>(l.size()), l.data(), h.data(),
                     static_cast<int>(h.size()));
}

} // namespace

TEST(FindHints, CandidatesInSearchOrder)
{
    const struct {
        const char* last;
        const char* hand;
        const char* text;
        int count;
    } cases[] = {
        // Singles upward through both jokers, then the jokers together.
        {"9s", "SJ BJ 10s 10h 2s Qh", "#2#5#4#0#1#0 1", 6},
        // Pairs stop at the 3; a triple is offered as its first two cards; the jokers only as a
        // bomb. The point-trio step names its 5, 10 and K in that order.
        {"Ks Kh", "SJ BJ 3s 3h As Ah Ac 7d", "#4 5#2 3#0 1", 3},
        {"Ks Kh", "Kd 10c 5s 5d 9s", "#2 1 0", 1},
        // Only exact triples; a four is offered as a bomb alone.
        {"6s 6h 6c", "8s 8h 8c 8d 7s 7h 7c 4s", "#4 5 6#0 1 2 3", 2},
        {"6s 6h 6c", "5s 5h 5c 9s 9h 9c", "#3 4 5", 1}, // the 5s are below the 6s
        // TripleWithOne: every other rank as the kicker, jokers included.
        {"6s 6h 6c 4d", "BJ 9s 9h 9c 7d 7h", "#1 2 3 4#1 2 3 0", 2},
        // TripleWithTwo: single then any other rank (so two singles appear in both orders),
        // then pairs.
        {"5d 6s 6h 6c 4d", "9s 9h 9c 8d 7h", "#0 1 2 4 3#0 1 2 3 4", 2},
        {"5d 6s 6h 6c 4d", "9s 9h 9c 8d 8h 7h", "#0 1 2 5 3#0 1 2 3 4", 2},
        // TripleWithPair: pairs only, ranks 4..16.
        {"6s 6h 6c 4d 4h", "9s 9h 9c 8d 8h 7h 4c 4d", "#0 1 2 6 7#0 1 2 3 4", 2},
        {"9s 9h 9c 4d 4h", "8s 8h 8c 7d 7h", "", 0},
        // FourWithOne: a higher four with each kicker, then every four as a bomb.
        {"7s 7h 7c 7d 4c", "3h 8s 8h 8c 8d 6s 6h 6c 6d", "#1 2 3 4 5#1 2 3 4 0#5 6 7 8#1 2 3 4", 4},
        // PointTrio: every suited set once, then jokers and fours.
        {"Kd 10s 5h", "BJ SJ Ks Kh 10s 10h 10d 5s 5h 5d 4s 4h 4c 4d",
         "#2 4 7#3 5 8#1 0#10 11 12 13", 4},
        {"Kd 10s 5h", "Ks 10h 5s", "", 0},
        // PointTrioSuited and JokerPair are beaten only by higher bombs.
        {"Kd 10d 5d", "SJ BJ Ks 10s 5s 4s 4h 4c 4d", "#0 1#5 6 7 8", 2},
        {"SJ BJ", "Ks 10s 5s 4s 4h 4c 4d", "#3 4 5 6", 1},
        {"6s 6h 6c 6d", "SJ BJ 5s 5h 5c 5d 7s 7h 7c 7d", "#6 7 8 9", 1},
    };
    for (const auto& c : cases) {
        const Hints hints = Find(c.last, c.hand);
        EXPECT_EQ(hints.text, c.text) << c.last << " / " << c.hand;
        EXPECT_EQ(hints.count, c.count) << c.last << " / " << c.hand;
    }
}

TEST(FindHints, BadInputGivesNoHint)
{
    const std::vector<CardWord> hand = Cards("SJ BJ 3s 3h As");
    const std::vector<CardWord> last = LastPlay("9s");
    const std::vector<CardWord> bad = {MakeCard(Spades, 2, 0)};
    const std::vector<CardWord> big(40, Card("9s"));
    EXPECT_EQ(FindHints(Single, 1, last.data(), hand.data(), 5).count, 5);
    const Hints none[] = {
        FindHints(NoCombination, 1, last.data(), hand.data(), 5),
        FindHints(12, 1, last.data(), hand.data(), 5),
        FindHints(Single, 0, nullptr, hand.data(), 5),
        FindHints(Single, 1, bad.data(), hand.data(), 5),
        FindHints(Single, 1, last.data(), bad.data(), 1),
        FindHints(Single, 1, last.data(), big.data(), 34),
        FindHints(Single, 1, last.data(), nullptr, 5),
        FindHints(Single, 40, big.data(), hand.data(), 5),
        FindHints(Single, 1, last.data(), nullptr, 0),
    };
    for (const Hints& h : none) {
        EXPECT_EQ(h.count, 0);
        EXPECT_EQ(h.text, "");
    }
    // Bombs need no last card to compare with.
    EXPECT_EQ(FindHints(PointTrioSuited, 0, nullptr, hand.data(), 5).text, "#0 1");
}

TEST(FindHints, UngroupedHandStillNamesCardsOfTheRank)
{
    // Not hand order: the second 9 is not next to the first.
    const std::vector<CardWord> hand = Cards("9s 4d 9h");
    const std::vector<CardWord> last = LastPlay("8s 8h");
    EXPECT_EQ(FindHints(Pair, 2, last.data(), hand.data(), 3).text, "#0 2");
}

TEST(HintCandidate, SplitsTheText)
{
    const std::string text = "#2#5#4#0 1#10 11 12 13";
    EXPECT_EQ(HintCandidate(text, 0), (std::vector<int>{2}));
    EXPECT_EQ(HintCandidate(text, 3), (std::vector<int>{0, 1}));
    EXPECT_EQ(HintCandidate(text, 4), (std::vector<int>{10, 11, 12, 13}));
    const struct {
        const char* text;
        int index;
    } empty[] = {{"#2#5", 2},  {"#2#5", -1}, {"", 0},    {"#x", 0},
                 {"#1  2", 0}, {"#-1", 0},   {"#33", 0}, {"#99999999999999999999", 0},
                 {"2 3", 0}};
    for (const auto& c : empty)
        EXPECT_TRUE(HintCandidate(c.text, c.index).empty()) << c.text << " " << c.index;
}

TEST(LeadHint, LowestGroupOfTheHand)
{
    const std::vector<CardWord> hand = Cards("Ks 10h 9s 7d 6s 4h 4d");
    EXPECT_EQ(LeadHint(hand.data(), 7), (std::vector<int>{5, 6}));
    EXPECT_EQ(LeadHint(hand.data(), 5), (std::vector<int>{4}));
    const std::vector<CardWord> tens = Cards("Ks 10h 10s");
    EXPECT_EQ(LeadHint(tens.data(), 3), (std::vector<int>{1, 2}));
    // At most the last card and seven before it.
    const std::vector<CardWord> same(12, Card("6s"));
    EXPECT_EQ(LeadHint(same.data(), 12), (std::vector<int>{4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_TRUE(LeadHint(nullptr, 0).empty());
    EXPECT_TRUE(LeadHint(hand.data(), 0).empty());
    EXPECT_TRUE(LeadHint(hand.data(), -2).empty());
    EXPECT_TRUE(LeadHint(same.data(), 34).empty());
    const std::vector<CardWord> bad = {MakeCard(Spades, 200, 0)};
    EXPECT_TRUE(LeadHint(bad.data(), 1).empty());
}
