// The own play as plain data: reading, judging and encoding a selection, and closing the hand,
// on records alone (no window).
#include "play/PlaySelection.h"

#include "table/TableState.h"

#include <gtest/gtest.h>

using namespace tolvane::play;

using namespace rules;

namespace
{

// An own hand of the given cards in slot order; slot k is shown by picture 10 + k.
SeatRecord Hand(const std::vector<CardWord>& cards)
{
    // Picture 10 + k and spare 100 + k let the checks after RemoveSlots tell which original slot a
    // value came from.
    SeatRecord own;
    own.SeatFlag = 4;
    for (std::size_t k = 0; k < cards.size(); ++k) {
        own.Hand[k] = cards[k];
        own.HandPicture[k] = std::int16_t(10 + k);
        own.HandSpare[k] = std::uint16_t(100 + k);
    }
    // Slots beyond the given cards keep their default values, and only HandCount marks the end of
    // the hand.
    own.HandCount = std::int16_t(cards.size());
    return own;
}

// Slot indices are gathered in selection order, so a whole selection compares against one expected
// vector.
std::vector<int> SlotsOf(const std::vector<SelectedCard>& selection)
{
    std::vector<int> taken;
    for (const SelectedCard& s : selection)
        taken.push_back(s.Slot);
    return taken;
}

} // namespace

TEST(PlaySelection, ReadsTheRaisedSlotsInHandOrder)
{
    const SeatRecord own =
        Hand({MakeCard(Spades, 13, 1), MakeCard(Hearts, 9, 2), MakeCard(Clubs, 9, 3)});
    const struct {
        std::vector<bool> raised;
        std::vector<int> taken;
    } cases[] = {
        {{false, false, false}, {}},
        {{true, false, true}, {0, 2}},
        {{false, true, true, true, true}, {1, 2}}, // flags past the hand count for nothing
        {{true}, {0}},                             // fewer flags than cards
    };
    for (const auto& c : cases) {
        const std::vector<SelectedCard> selection = ReadSelection(own, c.raised);
        EXPECT_EQ(SlotsOf(selection), c.taken);
        // Each chosen card must carry the word and the picture of the slot it reports. Flags
        // {true,false,true} give slots 0 and 2, with pictures 10 and 12.
        for (const SelectedCard& s : selection) {
            EXPECT_EQ(s.Word, own.Hand[std::size_t(s.Slot)]);
            EXPECT_EQ(s.Picture, 10 + s.Slot);
        }
    }
}

TEST(PlaySelection, JudgesTheCombinationAgainstTheLastPlay)
{
    const CardWord nineS = MakeCard(Spades, 9, 1), nineH = MakeCard(Hearts, 9, 2);
    const CardWord jackS = MakeCard(Spades, 11, 3), fourS = MakeCard(Spades, 4, 4);
    const struct {
        const char* why;
        std::vector<CardWord> cards;
        int lastType;
        std::vector<CardWord> last;
        // If type is nullopt, the selection may not be played. A last type of NoCombination with
        // no cards means the selection is a lead.
        std::optional<int> type;
    } cases[] = {
        {"a single leads", {jackS}, NoCombination, {}, Single},
        {"a pair leads", {nineS, nineH}, NoCombination, {}, Pair},
        {"two ranks are no combination", {nineS, jackS}, NoCombination, {}, std::nullopt},
        {"nothing selected", {}, NoCombination, {}, std::nullopt},
        {"a higher single beats", {jackS}, Single, {nineS}, Single},
        {"a lower single does not", {fourS}, Single, {nineS}, std::nullopt},
        {"a pair does not beat a single", {nineS, nineH}, Single, {fourS}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TableState t;
        t.LastPlayType = c.lastType;
        // The play to beat is stored through LastPlayWordOf with its count, in the same form a
        // received turn leaves in TableState.
        for (std::size_t i = 0; i < c.last.size(); ++i)
            t.LastPlayCards[i] = LastPlayWordOf(c.last[i]);
        t.LastPlayCount = std::int16_t(c.last.size());
        std::vector<SelectedCard> selection;
        // Slot and picture simply repeat the index, since the judging only reads the words and the
        // table.
        for (std::size_t i = 0; i < c.cards.size(); ++i)
            selection.push_back({c.cards[i], int(i), int(i)});
        EXPECT_EQ(JudgeSelection(selection, t), c.type);
    }
}

TEST(PlaySelection, EncodesTheCardIdsInSelectionOrder)
{
    // The ids 17 and 41 come from each card word, not from the slot or picture fields (12/2 and
    // 15/5). They keep the order of the selection.
    const std::vector<SelectedCard> selection = {{MakeCard(Spades, 9, 17), 12, 2},
                                                 {MakeCard(Hearts, 9, 41), 15, 5}};
    const wire::PlayOrPass m = EncodeSelection(selection, Pair, 4);
    EXPECT_EQ(m.seatFlag, 4);
    EXPECT_EQ(m.action, wire::ActionPlay);
    EXPECT_EQ(m.count, 2);
    EXPECT_EQ(m.playType, Pair);
    EXPECT_EQ(m.ids[0], 17);
    EXPECT_EQ(m.ids[1], 41);
    // Entries past the count stay zero.
    EXPECT_EQ(m.ids[2], 0);
}

TEST(PlaySelection, RemovingSlotsClosesTheHandInItsOrder)
{
    const std::vector<CardWord> cards = {MakeCard(Spades, 13, 1), MakeCard(Hearts, 10, 2),
                                         MakeCard(Clubs, 9, 3), MakeCard(Diamonds, 4, 4)};
    const struct {
        std::vector<int> gone;
        std::vector<int> kept; // the old taken left, in order
    } cases[] = {
        {{1, 2}, {0, 3}},
        {{}, {0, 1, 2, 3}},
        {{0, 1, 2, 3}, {}},
        {{3, -1, 9, 3}, {0, 1, 2}}, // taken outside the hand and repeats change nothing more
    };
    // A fresh hand for every case, because RemoveSlots changes the record in place.
    for (const auto& c : cases) {
        SeatRecord own = Hand(cards);
        RemoveSlots(own, c.gone);
        ASSERT_EQ(own.HandCount, int(c.kept.size()));
        // Word, picture and spare must shift together. Removing {1, 2} moves old slot 3 to k = 1,
        // with picture 13 and spare 103.
        for (std::size_t k = 0; k < c.kept.size(); ++k) {
            EXPECT_EQ(own.Hand[k], cards[std::size_t(c.kept[k])]);
            EXPECT_EQ(own.HandPicture[k], 10 + c.kept[k]);
            EXPECT_EQ(own.HandSpare[k], 100 + c.kept[k]);
        }
    }
}
