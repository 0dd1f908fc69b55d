/*
 * Checks the card-word helpers in rules: the seat flag to position map, face codes, the fields
 * packed into a card word, the new deck, and three orderings of a hand. TestCards builds words
 * from names with Card and Cards and prints them back with Names. SortHand, GroupHand and
 * SortRevealedHand reorder in place. Their Order variants also return, for each new slot, the slot
 * it came from. For counts such as -1 or 34, past the 33 slots, they return an empty vector and
 * leave the hand as it was.
 */
#include "TestCards.h"

#include <gtest/gtest.h>

using namespace rules;
using testcards::Card;
using testcards::Cards;
using testcards::Names;

// Flags 1, 2, 4 and 8 give positions 0 to 3. Flags 0 and 16 give 0, and 0x18 and -1 give 3. The
// loop checks that every flag from -300 to 299 lands in 0 to 3.
TEST(CardWords, FlagToIndexAlwaysNamesOneOfFourSeats)
{
    const struct {
        int flag, index;
    } cases[] = {{1, 0}, {2, 1}, {4, 2}, {8, 3}, {0, 0}, {16, 0}, {0x18, 3}, {-1, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(FlagToIndex(c.flag), c.index) << c.flag;
    for (int flag = -300; flag < 300; ++flag) {
        EXPECT_GE(FlagToIndex(flag), 0);
        EXPECT_LE(FlagToIndex(flag), 3);
    }
}

// A face code is row * 16 + rank, with the row taken from the suit flag. For example, Ah is 2 * 16
// + 14 = 46. Threes carry rank 16 but show the face of 3. Jokers take 16 and 17, and ranks 3 and
// 19 show the card back.
TEST(CardWords, FaceCodes)
{
    const struct {
        CardWord card;
        int code;
    } cases[] = {
        {Card("4d"), 4},
        {Card("Ah"), 2 * 16 + 14},
        {Card("2c"), 16 + 15},
        {Card("3d"), 3}, // rank 16 shows the three's face
        {Card("3s"), 3 * 16 + 3},
        {MakeCard(0, kSmallJoker, 9), 16},
        {MakeCard(1, kBigJoker, 9), 17},
        {MakeCard(Spades, kBigJoker, 9), 17}, // jokers stay in row 0 whatever the flag
        {MakeCard(Spades, 3, 0), kCardBackCode},
        {MakeCard(Spades, 19, 0), kCardBackCode},
        {MakeCard(0xF8, 255, 0x7F), kCardBackCode},
        {MakeCard(0x38, 9, 0), 3 * 16 + 9}, // only the low four bits pick the row
    };
    for (const auto& c : cases)
        EXPECT_EQ(FaceCodeOf(c.card), c.code) << std::hex << c.card;
}

TEST(CardWords, FieldsPointsAndDeck)
{
    const CardWord c = MakeCard(Hearts, kRankKing, 127);
    EXPECT_EQ(SuitFlagOf(c), Hearts);
    EXPECT_EQ(RankOf(c), kRankKing);
    EXPECT_EQ(SortClassOf(c), 0);
    EXPECT_EQ(CardIdOf(c), 127);
    // The last-play word packs the rank over the suit flag: 9 * 256 + Spades.
    EXPECT_EQ(LastPlayWordOf(MakeCard(Spades, 9, 200)), 9 * 256 + Spades);
    EXPECT_EQ(CardIdOf(MakeCard(Spades, 9, 200)), 200); // a negative word still reads back

    const std::vector<CardWord> deck = NewDeck();
    ASSERT_EQ(deck.size(), 54u);
    int points = 0;
    for (std::size_t i = 0; i < deck.size(); ++i) {
        EXPECT_EQ(CardIdOf(deck[i]), static_cast<int>(i));
        points += PointsOf(deck[i]);
    }
    // Each of the four suits has a 5 worth 5 and a 10 and a K worth 10 each, 100 points in all.
    EXPECT_EQ(points, 4 * (5 + 10 + 10));
}

namespace
{

// Sorts a hand built from names and gives its names back in the new order.
std::string SortedNames(const std::string& dealt)
{
    std::vector<CardWord> hand = Cards(dealt);
    SortHand(hand.data(), static_cast<int>(hand.size()));
    return Names(hand);
}

} // namespace

TEST(SortHand, Orders)
{
    const struct {
        const char* dealt;
        const char* sorted;
    } cases[] = {
        // Both jokers lead in the order dealt, then K, 10, 5 groups, then high to low.
        {"4d Kd 5s BJ 3h 10c SJ Ks", "BJ SJ Ks Kd 10c 5s 3h 4d"},
        {"SJ 4d BJ", "SJ BJ 4d"},
        // A single joker sorts by rank after the 5s.
        {"2d 3h BJ 5c 10h Kd 2s Ks", "Ks Kd 10h 5c BJ 3h 2s 2d"},
        // One rank: spades, hearts, clubs, diamonds.
        {"9d 9h 9c 9s Ad", "Ad 9s 9h 9c 9d"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SortedNames(c.dealt), c.sorted) << c.dealt;
}

// Jokers still lead when they carry suit flag 1.
TEST(SortHand, JokersLeadWhateverTheirFlag)
{
    std::vector<CardWord> hand = {Card("4d"), MakeCard(1, kBigJoker, 1), Card("Kd"),
                                  MakeCard(1, kSmallJoker, 3)};
    SortHand(hand.data(), 4);
    EXPECT_EQ(Names(hand), "BJ SJ Kd 4d");
}

TEST(SortHand, IdAndStrayMarksDoNotOrderAndMarksAreCleared)
{
    // Same cards with ids reversed and a stray byte 2 on the 4: the order of the faces is the same.
    std::vector<CardWord> a = {Card("4d", 1), Card("Kh", 2), Card("5s", 3), Card("9c", 4)};
    // 0x00070000 sets the mark byte that SortClassOf reads, and the id 250 rides in the low byte.
    // Neither may change the order.
    std::vector<CardWord> b = {Card("4d", 250) | 0x00070000, Card("Kh", 3), Card("5s", 2),
                               Card("9c", 1)};
    SortHand(a.data(), 4);
    SortHand(b.data(), 4);
    EXPECT_EQ(Names(a), "Kh 5s 9c 4d");
    EXPECT_EQ(Names(b), Names(a));
    for (CardWord w : a)
        EXPECT_EQ(SortClassOf(w), 0);
    for (CardWord w : b)
        EXPECT_EQ(SortClassOf(w), 0);
    // b[3] is the 4d, which keeps its id of 250 after the move.
    EXPECT_EQ(CardIdOf(b[3]), 250); // ids travel with their cards
}

// order[i] is the dealt slot that sorted slot i came from. A flag array indexed by dealt slot,
// here the 3h at 4 and the 8s at 13, can follow its cards through it.
TEST(SortHand, OrderCarriesPerSlotData)
{
    const std::vector<CardWord> dealt = Cards("4d Kd 5s BJ 3h 10c SJ Ks 7h 7s Qd 6c 2h 8s");
    std::vector<CardWord> hand = dealt;
    const bool raised[14] = {false, false, false, false, true,  false, false,
                             false, false, false, false, false, false, true}; // 3h and 8s
    const std::vector<int> order = SortHandOrder(hand.data(), 14);
    ASSERT_EQ(order.size(), 14u);
    std::vector<std::string> raisedNow;
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(hand[i], dealt[order[i]]);
        if (raised[order[i]])
            raisedNow.push_back(Names({hand[i]}));
    }
    EXPECT_EQ(raisedNow, (std::vector<std::string>{"3h", "8s"}));
}

TEST(SortHand, OutOfRangeCountsChangeNothing)
{
    std::vector<CardWord> hand(40, Card("4d"));
    hand[1] = Card("Ks");
    const std::vector<CardWord> before = hand;
    // Counts of -1 and 34 return an empty order. The null pointers with counts 0 and 3 must return
    // without a crash.
    EXPECT_TRUE(SortHandOrder(hand.data(), -1).empty());
    EXPECT_TRUE(SortHandOrder(hand.data(), 34).empty());
    EXPECT_TRUE(SortRevealedHandOrder(hand.data(), 34).empty());
    SortHand(nullptr, 0);
    SortRevealedHand(nullptr, 0);
    SortHand(nullptr, 3);
    EXPECT_EQ(hand, before);
    // A full slot array sorts.
    EXPECT_EQ(SortHandOrder(hand.data(), 33).size(), 33u);
    EXPECT_EQ(Names({hand[0]}), "Ks");
}

// Each case also checks that the returned order maps every grouped slot back to its dealt card.
TEST(GroupHand, LargerGroupsFirstEachInHandOrder)
{
    const struct {
        const char* dealt;
        const char* grouped;
    } cases[] = {
        // Four 7s, then the 9s and the Ks (K before 9 as in hand order), then the singles.
        {"7h 9c Ks 3d 7s 7c Kd 9d 7d 5h", "7s 7h 7c 7d Ks Kd 9c 9d 5h 3d"},
        // The jokers' bomb leads; a lone joker is a single.
        {"SJ 4d BJ 4s 6c", "SJ BJ 4s 4d 6c"},
        {"SJ 4d 4s 6c", "4s 4d SJ 6c"},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::vector<CardWord> hand = Cards(c.dealt);
        const std::vector<CardWord> dealt = hand;
        const std::vector<int> from = GroupHandOrder(hand.data(), int(hand.size()));
        EXPECT_EQ(Names(hand), c.grouped) << c.dealt;
        ASSERT_EQ(from.size(), hand.size()) << c.dealt;
        for (std::size_t i = 0; i < hand.size(); ++i)
            EXPECT_EQ(hand[i], dealt[std::size_t(from[i])]) << c.dealt << " slot " << i;
    }
    // 34 cards exceed the slots, so grouping gives an empty order.
    std::vector<CardWord> tooMany(34, Card("4d"));
    EXPECT_TRUE(GroupHandOrder(tooMany.data(), 34).empty());
}

// Jokers lead, and the remaining cards go by rank and then suit. The 3c with rank 16 comes before
// the kings, where SortHand would put the K, 10 and 5 groups first.
TEST(SortRevealedHand, RankThenSuitWithoutPointGroupsOrJokerStep)
{
    std::vector<CardWord> hand = Cards("5d Kh SJ 10s 3c BJ 5s Ks 4h");
    const std::vector<CardWord> dealt = hand;
    const std::vector<int> order = SortRevealedHandOrder(hand.data(), 9);
    EXPECT_EQ(Names(hand), "BJ SJ 3c Ks Kh 10s 5s 5d 4h");
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(hand[i], dealt[order[i]]);
}
