/*
 * Checks that ClassifyPlay names the combination a run of card words forms. It uses a table of
 * hand-order cases, cards that differ only in id or suit byte, and bad counts, null pointers and
 * out-of-range ranks. The TestCards helpers build the words, and the local Classify wrapper passes
 * their count and data.
 */
#include "TestCards.h"

#include <gtest/gtest.h>

using namespace rules;
using testcards::Card;
using testcards::Cards;

namespace
{

// Takes the count and the pointer from one vector so they always agree; an empty vector passes a
// count of 0.
int Classify(const std::vector<CardWord>& cards)
{
    return ClassifyPlay(static_cast<int>(cards.size()), cards.data());
}

} // namespace

TEST(ClassifyPlay, CardsInHandOrder)
{
    // Order is part of the rule: K, 10, 5 classify only in that order, while a triple's kicker may
    // stand before or after it.
    const struct {
        const char* cards;
        int type;
    } cases[] = {
        {"4d", Single},
        {"BJ", Single},
        {"8s 8d", Pair},
        {"8s 7d", NoCombination},
        {"SJ BJ", JokerPair},
        {"BJ SJ", JokerPair},
        {"BJ 3s", NoCombination},
        {"7s 7h 7d", Triple},
        {"Kh 10h 5h", PointTrioSuited},
        {"Kh 10s 5h", PointTrio},
        {"10h Kh 5h", NoCombination}, // only K, 10, 5 in that order
        {"Kh 5h 10h", NoCombination},
        {"7s 7h 7c 7d", FourOfAKind},
        {"9s 9h 9d 4c", TripleWithOne},
        {"Kd 9s 9h 9d", TripleWithOne},
        {"9s 9h 4d 4c", NoCombination},
        {"7s 7h 7c 7d 4c", FourWithOne},
        {"3s 7s 7h 7c 7d", FourWithOne},
        {"9s 9h 9d 6c 6d", TripleWithPair},
        {"9s 9h 9d 6c 4d", TripleWithTwo},
        {"9s 6h 6c 6d 4d", TripleWithTwo},
        {"9s 9h 6c 6d 6h", TripleWithPair},
        {"BJ SJ 6c 6d 6h", TripleWithTwo},
        {"8s 8h 6c 6d 4d", NoCombination}, // two pairs are nothing
        {"9s 9h 9d 9c 4d 4c", NoCombination},
        {"Ks 10s 5s 4d 4c 4h", NoCombination},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Classify(Cards(c.cards)), c.type) << c.cards;
}

TEST(ClassifyPlay, IdsNeverCountSuitBytesCountWhole)
{
    // Ids of 3, 90 and 127 do not break the suited trio, so ids play no part in classifying.
    EXPECT_EQ(Classify({Card("Kh", 3), Card("10h", 90), Card("5h", 127)}), PointTrioSuited);
    // Suits compare on the whole byte: 0x14 is not hearts.
    EXPECT_EQ(Classify({Card("Kh"), MakeCard(0x14, 10, 0), Card("5h")}), PointTrio);
}

TEST(ClassifyPlay, BadInputIsNoCombination)
{
    const std::vector<CardWord> fives = Cards("5s 5h 5c 5d");
    EXPECT_EQ(ClassifyPlay(0, nullptr), NoCombination);
    EXPECT_EQ(ClassifyPlay(-1, fives.data()), NoCombination);
    EXPECT_EQ(ClassifyPlay(3, nullptr), NoCombination);
    EXPECT_EQ(ClassifyPlay(40, fives.data()), NoCombination); // count alone says no; nothing read
    // None of these is a rank the helpers build (4 to 16 and the two jokers), so even a lone card
    // or a matching pair of them forms nothing.
    const int badRanks[] = {0, 3, 19, 255};
    for (int rank : badRanks) {
        EXPECT_EQ(Classify({MakeCard(Spades, rank, 0)}), NoCombination) << rank;
        EXPECT_EQ(Classify({MakeCard(Spades, rank, 0), MakeCard(Hearts, rank, 1)}), NoCombination);
    }
    // Suit bytes that match no named suit do not stop three 9s from being a Triple.
    EXPECT_EQ(Classify({MakeCard(0xFF, 9, 0), MakeCard(0x00, 9, 0), MakeCard(0x7F, 9, 0)}), Triple);
}
