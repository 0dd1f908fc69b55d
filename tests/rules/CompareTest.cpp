/*
 * Checks BeatsLastPlay and CheckPlay. The Beats helper classifies a new play in hand form and a
 * last play in table form, expects both to be real combinations, then asks whether the new one
 * wins. The cases cover strict rank order within a type, where the triple's key card sits when a
 * kicker leads, TripleWithPair answering TripleWithTwo, and the bomb order. Further tests feed bad
 * counts, types, pointers and ranks, which must all give false, and check that CheckPlay lets any
 * combination lead but otherwise requires a beat.
 */
#include "TestCards.h"

#include <gtest/gtest.h>

using namespace rules;
using testcards::Cards;
using testcards::LastPlay;

namespace
{

// New cards as the own hand gives them; the last play as the table keeps it.
bool Beats(const char* newCards, const char* lastCards)
{
    const std::vector<CardWord> n = Cards(newCards);
    const std::vector<CardWord> l = LastPlay(lastCards);
    // The last play is classified from its table words, which carry no ids, so this also shows
    // table form classifies like hand form.
    const int newType = ClassifyPlay(static_cast<int>(n.size()), n.data());
    const int lastType = ClassifyPlay(static_cast<int>(l.size()), l.data());
    // These checks stop a mistyped case from quietly passing as a false row, since a play that
    // forms nothing cannot beat anything.
    EXPECT_NE(newType, NoCombination) << newCards;
    EXPECT_NE(lastType, NoCombination) << lastCards;
    return BeatsLastPlay(n.data(), static_cast<int>(n.size()), newType, l.data(),
                         static_cast<int>(l.size()), lastType);
}

} // namespace

TEST(BeatsLastPlay, Cases)
{
    // Each row is: last is on the table, play is put down, and beats is the expected answer; Beats
    // takes play first.
    const struct {
        const char* last;
        const char* play;
        bool beats;
    } cases[] = {
        {"2s", "3d", true},
        {"2s", "As", false},
        {"2s", "2h", false}, // strictly higher
        {"2s", "4s 4d", false},
        {"2s", "SJ BJ", true},
        {"SJ", "BJ", true},
        {"9s 9h", "10s 10d", true},
        {"9s 9h", "9c 9d", false},
        {"9s 9h 9c", "Js Jh Jd", true},
        {"9s 9h 9c 4d", "Ks 10s 10h 10d", true}, // key card 1 when the kicker leads
        {"Ks 9h 9c 9d", "10s 10h 10d 4c", true},
        {"9s 9h 9c 4d", "10s 10h 10d 4c 4h", false},
        {"9s 9h 9c 6d 4d", "10s 10h 10d 5h 5c", true}, // a TripleWithPair beats a TripleWithTwo
        {"9s 9h 9c 6d 4d", "Ks Kh 9d 9h 9s", false},   // same triple, key card at 2
        {"9s 9h 9c 6d 4d", "Kd 10s 10h 10d 4h", true}, // key card at 1
        {"9s 9h 9c 6d 6h", "10s 10h 10d 6c 4d", false},
        {"9s 9h 9c 6d 6h", "Kd Ks 10s 10h 10d", true},
        {"7s 7h 7c 7d 4c", "3h 8s 8h 8c 8d", true},
        {"7s 7h 7c 7d 4c", "8s 8h 8c 8d", true},
        {"7s 7h 7c 7d 4c", "Kd 10s 5h", true},
        {"7s 7h 7c 7d 4c", "6s 6h 6c 6d 3d", false},
        {"Kd 10s 5h", "Ks 10h 5c", false},
        {"Kd 10s 5h", "Ks 10s 5s", true},
        {"Kd 10d 5d", "Ks 10s 5s", false},
        {"Kd 10d 5d", "SJ BJ", true},
        {"SJ BJ", "Ks 10s 5s", false},
        {"SJ BJ", "4s 4h 4c 4d", true},
        {"6s 6h 6c 6d", "7s 7h 7c 7d", true},
        {"6s 6h 6c 6d", "5s 5h 5c 5d", false},
        {"6s 6h 6c 6d", "SJ BJ", false},
        {"3s 3h 3c 3d 4d", "4s 4h 4c 4d", true}, // every bomb beats every non-bomb
    };
    for (const auto& c : cases)
        EXPECT_EQ(Beats(c.play, c.last), c.beats) << c.play << " over " << c.last;
}

TEST(BeatsLastPlay, NothingToBeatOrBadInputIsFalse)
{
    const std::vector<CardWord> three = Cards("3d");
    const std::vector<CardWord> four = LastPlay("4d");
    const std::vector<CardWord> badRank = {MakeCard(Spades, 3, 0)};
    // With nothing on the table there is nothing to beat, so even a legal single is refused;
    // leading is handled by CheckPlay below.
    EXPECT_FALSE(BeatsLastPlay(three.data(), 1, Single, nullptr, 0, NoCombination));
    // An unknown type on either side, 12 here and -3 below, gives false.
    EXPECT_FALSE(BeatsLastPlay(three.data(), 1, Single, four.data(), 1, 12));
    EXPECT_FALSE(BeatsLastPlay(three.data(), 1, 12, four.data(), 1, Single));
    EXPECT_FALSE(BeatsLastPlay(three.data(), 1, -3, four.data(), 1, Single));
    // A count of 34 is refused even though the buffer holds one card, as is a negative count
    // below.
    EXPECT_FALSE(BeatsLastPlay(three.data(), 34, Single, four.data(), 1, Single));
    EXPECT_FALSE(BeatsLastPlay(three.data(), 1, Single, four.data(), -1, Single));
    EXPECT_FALSE(BeatsLastPlay(nullptr, 1, Single, four.data(), 1, Single));
    // Rank 3 is not a card rank (the 3 card is rank 16), so a bad card on either side gives false.
    EXPECT_FALSE(BeatsLastPlay(three.data(), 1, Single, badRank.data(), 1, Single));
    EXPECT_FALSE(BeatsLastPlay(badRank.data(), 1, Single, four.data(), 1, Single));
    // A type that claims more cards than were given reads none past the count.
    EXPECT_FALSE(BeatsLastPlay(three.data(), 1, TripleWithTwo, four.data(), 1, TripleWithTwo));
    // FourWithOne claims five cards against the one given on each side.
    EXPECT_FALSE(BeatsLastPlay(three.data(), 1, FourWithOne, four.data(), 1, FourWithOne));
    // Triples must match in size as well.
    const std::vector<CardWord> js = Cards("Js Jh Jd");
    const std::vector<CardWord> nines = LastPlay("9s 9h 9c 9d");
    // The four 9s are labelled Triple by the caller; the three-against-four size difference alone
    // makes the answer false, though J outranks 9.
    EXPECT_FALSE(BeatsLastPlay(js.data(), 3, Triple, nines.data(), 4, Triple));
}

TEST(CheckPlay, LeadsAnythingOtherwiseMustBeat)
{
    const std::vector<CardWord> pair = Cards("8s 8h");
    const std::vector<CardWord> six = Cards("8s 8h 8c 8d 4d 4h");
    const std::vector<CardWord> last = LastPlay("9s 9c");
    // With no last play, CheckPlay returns the play's own type, so any legal combination may lead.
    EXPECT_EQ(CheckPlay(pair.data(), 2, nullptr, 0, NoCombination), Pair);
    // Six cards form no combination, so even a lead is refused.
    EXPECT_EQ(CheckPlay(six.data(), 6, nullptr, 0, NoCombination), NoCombination);
    // Following, a pair of 8s does not beat a pair of 9s.
    EXPECT_EQ(CheckPlay(pair.data(), 2, last.data(), 2, Pair), NoCombination);
    // Only the first four of six cards are passed, the four 8s, a bomb that beats the pair and
    // comes back as FourOfAKind.
    EXPECT_EQ(CheckPlay(six.data(), 4, last.data(), 2, Pair), FourOfAKind);
    // An unknown last type of 99 refuses the play.
    EXPECT_EQ(CheckPlay(pair.data(), 2, last.data(), 2, 99), NoCombination);
}
