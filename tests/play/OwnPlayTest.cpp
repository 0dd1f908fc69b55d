/*
 * Checks what the user's own turn at the table does: raising and lowering hand cards by click,
 * submitting a play by button, by right click on a card or on the table, hints, passes and the
 * illegal-play notice. Tests go through the PlayTable fixture: Deal fills the user's hand, Send
 * feeds turn packets to the window, and mouse clicks or direct calls such as SubmitPlay act.
 * Queued returns the packets queued since the last call, which are compared byte for byte with
 * packets built by PlayPacket and PassPacket. OwnTurn deals thirteen known cards and gives the
 * right seat the turn, so each test chooses how the user's turn opens.
 */
#include "PlayFixture.h"
#include "play/IllegalPlayWindow.h"
#include "play/PlayActions.h"
#include "play/TurnButtons.h"
#include "table/PictureDisplay.h"
#include "table/PictureTables.h"

#include <QTest>

using namespace tolvane::play;

using namespace rules;

namespace
{

// Byte 6 holds the player's flag, byte 15 is 2 for a play, byte 17 holds the number of cards, byte
// 18 the combination, and from byte 20 there is one card id per card.
wire::Packet PlayPacket(int flag, int type, const std::vector<int>& ids)
{
    wire::Packet p;
    p.SetCommandCode(7);
    p[6] = std::uint8_t(flag);
    p[15] = 2;
    p[17] = std::uint8_t(ids.size());
    p[18] = std::uint8_t(type);
    for (std::size_t i = 0; i < ids.size(); ++i)
        p[20 + i] = std::uint8_t(ids[i]);
    return p;
}

// Same command code as a play, with byte 15 at 1 and no cards.
wire::Packet PassPacket(int flag)
{
    wire::Packet p;
    p.SetCommandCode(7);
    p[6] = std::uint8_t(flag);
    p[15] = 1;
    return p;
}

} // namespace

class OwnTurn : public PlayTable
{
protected:
    void SetUp() override
    {
        Deal(ThirteenCards());
        ASSERT_EQ(f.Window.Table.Seats[0].HandCount, 13);
        // Slot 3 holds the ace with id 49; several tests below rely on this layout.
        ASSERT_EQ(RankOf(f.Window.Table.Seats[0].Hand[3]), 14);
        ASSERT_EQ(CardIdOf(f.Window.Table.Seats[0].Hand[3]), 49);
        // Leaves the right seat, flag 8, to act, so each test decides how the user's turn opens.
        Send(TurnPacket(1, 8, 1));
    }
    // The right seat plays cards and the turn comes to the user.
    void RightSeatPlays(const std::vector<CardWord>& cards, int type)
    {
        Send(TurnPacket(8, 1, 0, cards, type));
    }
    void LeftClick(int slot) { QTest::mouseClick(Card(slot), Qt::LeftButton); }
    void RightClick(int slot) { QTest::mousePress(Card(slot), Qt::RightButton); }
    void Press(int button) { QTest::mouseClick(f.Window.Operation(button), Qt::LeftButton); }
    // Collects raised slots in ascending order, the order the hint test sorts its expectations
    // into.
    std::vector<int> RaisedSlots()
    {
        std::vector<int> out;
        for (int k = 0; k < f.Window.Table.Seats[0].HandCount; ++k)
            if (Raised(k))
                out.push_back(k);
        return out;
    }
};

TEST_F(OwnTurn, ClickingRaisesAndLowersOnlyHandCards)
{
    LeftClick(3);
    EXPECT_TRUE(Raised(3));
    // Raising lifts the card by a fifth of 120: 565 - 24 = 541.
    EXPECT_EQ(Card(3)->y(), 565 - 120 / 5);
    LeftClick(3);
    EXPECT_FALSE(Raised(3));
    EXPECT_EQ(Card(3)->y(), 565);
    // An image that is no longer part of the hand does nothing.
    f.Window.Table.Seats[0].HandCount = 3;
    const int before = f.Window.cardImage0(5)->y();
    QTest::mouseClick(f.Window.cardImage0(5), Qt::LeftButton);
    EXPECT_EQ(f.Window.cardImage0(5)->y(), before);
}

TEST_F(OwnTurn, RightClickPlaysTheRaisedPairAndSendsItsIds)
{
    RightSeatPlays({MakeCard(Spades, 8, 0), MakeCard(Clubs, 8, 0)}, Pair);
    ASSERT_TRUE(f.Window.Table.PlayEnabled);
    LeftClick(3);
    LeftClick(4);
    RightClick(3);

    const std::vector<wire::Packet> sent = Queued();
    ASSERT_EQ(sent.size(), 1u);
    // Slots 3 and 4 hold ids 49 and 36, and the pair beats the right seat's pair of eights.
    EXPECT_EQ(sent[0], PlayPacket(1, Pair, {49, 36}));

    const TableState& t = f.Window.Table;
    EXPECT_FALSE(t.PlayPending);
    EXPECT_FALSE(t.PlayEnabled);
    EXPECT_FALSE(f.Window.Pump.PlayCountdown.Flag);
    EXPECT_EQ(t.LastPlayType, Pair);
    EXPECT_EQ(t.LastPlayCount, 2);
    // Rank in the high byte, suit in the low one: 14 * 256 plus the spade value for the ace.
    EXPECT_EQ(t.LastPlayCards[0], 14 * 256 + Spades);
    // Index 33 keeps the count of cards played, and the first entries keep the slots they came
    // from, 3 and 4.
    EXPECT_EQ(t.TableCards[0][33], 2);
    EXPECT_EQ(t.TableCards[0][0], 3);
    EXPECT_EQ(t.TableCards[0][1], 4);
    for (int pic : {3, 4}) {
        EXPECT_TRUE(Visible(f.Window.cardImage0(pic)));
        EXPECT_EQ(f.Window.cardImage0(pic)->y(), 430);
        EXPECT_EQ(f.Window.cardImage0(pic)->size(), f.Window.cardImage1(0)->size());
    }
    // The left edge is 500 minus (2 × 0.11 + 0.39) × 90 = 54.9, so x rounds to 445.
    EXPECT_EQ(f.Window.cardImage0(3)->x(), qRound(500 - (2 * 0.11 + 0.39) * 90));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(Visible(f.Window.Operation(i))) << i;

    // The hand closes up in its order and nothing is raised any more.
    ASSERT_EQ(t.Seats[0].HandCount, 11);
    // Removing slots 3 and 4 moves the picture from slot 5 down to slot 3.
    EXPECT_EQ(t.Seats[0].HandPicture[3], 5);
    EXPECT_EQ(RankOf(t.Seats[0].Hand[3]), 12);
    EXPECT_TRUE(RaisedSlots().empty());
    for (int k = 0; k < 11; ++k)
        EXPECT_TRUE(Visible(Card(k))) << k;

    // A second right click cannot send a second play.
    LeftClick(0);
    // The play has already set PlayEnabled to false, so this right click queues nothing.
    RightClick(0);
    EXPECT_TRUE(Queued().empty());

    // The next turn to the user moves the own cards to the previous trick.
    Send(TurnPacket(8, 1, 0));
    EXPECT_FALSE(Visible(f.Window.cardImage0(3)));
    EXPECT_EQ(t.PreviousTableCards[0][33], 2);
}

TEST_F(OwnTurn, IllegalSelectionsShowTheNoticeAndSendNothing)
{
    RightSeatPlays({MakeCard(Spades, 8, 0), MakeCard(Clubs, 8, 0)}, Pair);
    const struct {
        std::vector<int> picks;
        const char* why;
    } cases[] = {
        {{5, 6}, "no combination"}, {{11, 12}, "a lower pair"}, {{3, 4, 5, 6, 7, 8}, "six cards"}};
    for (const auto& c : cases) {
        // Each case starts with a restore press, which lowers the previous case's picks so that
        // only this case's slots are raised.
        OnOperationClick(f.Play, f.Audio, f.Window, RestoreButton);
        for (int slot : c.picks)
            LeftClick(slot);
        Press(PlayButton);
        EXPECT_TRUE(Visible(f.Play.ChuPai)) << c.why;
        EXPECT_EQ(f.Play.ChuPai->windowTitle(), QStringLiteral("出牌非法"));
        EXPECT_TRUE(Queued().empty()) << c.why;
        EXPECT_EQ(RaisedSlots(), c.picks) << c.why;
        // A refused play keeps the turn: the pending flag, the countdown and all 13 cards stay.
        EXPECT_TRUE(f.Window.Table.PlayPending);
        EXPECT_TRUE(f.Window.Pump.PlayCountdown.Flag);
        EXPECT_EQ(f.Window.Table.Seats[0].HandCount, 13);
    }
    // The notice goes away with the next button press; an empty selection does nothing.
    OnOperationClick(f.Play, f.Audio, f.Window, RestoreButton);
    EXPECT_FALSE(Visible(f.Play.ChuPai));
    Press(PlayButton);
    EXPECT_FALSE(Visible(f.Play.ChuPai));
    EXPECT_TRUE(Queued().empty());
}

TEST_F(OwnTurn, HintPressesCycleThroughTheCandidates)
{
    RightSeatPlays({MakeCard(Hearts, 9, 0)}, Single);
    // Five candidate selections, and a sixth press comes back to the first.
    const std::vector<std::vector<int>> expected = {{1}, {5}, {0}, {3}, {2, 1, 0}};
    std::vector<std::vector<int>> seen;
    for (std::size_t i = 0; i < expected.size() + 1; ++i) {
        Press(HintButton);
        std::vector<int> raised = RaisedSlots();
        seen.push_back(raised);
    }
    std::vector<std::vector<int>> sortedExpected = expected;
    for (auto& e : sortedExpected)
        std::sort(e.begin(), e.end());
    sortedExpected.push_back(sortedExpected.front()); // and round again
    EXPECT_EQ(seen, sortedExpected);
    EXPECT_TRUE(Queued().empty());

    // A new turn message starts the list again.
    Send(TurnPacket(8, 1, 0, {MakeCard(Hearts, 9, 0)}, Single));
    Press(HintButton);
    // After the new turn packet the first press gives slot 1 again instead of going on with the
    // cycle.
    EXPECT_EQ(RaisedSlots(), std::vector<int>{1});
}

TEST_F(OwnTurn, HintWithoutCandidatePassesForTheUser)
{
    // A JokerPair of ranks 17 and 18 leaves the hint with no candidate.
    RightSeatPlays({MakeCard(0, 17, 0), MakeCard(0, 18, 0)}, JokerPair);
    LeftClick(0);
    Press(HintButton);
    const std::vector<wire::Packet> sent = Queued();
    ASSERT_EQ(sent.size(), 1u);
    // With no candidate the hint sends a pass for flag 1 and lowers the slot raised before it.
    EXPECT_EQ(sent[0], PassPacket(1));
    EXPECT_FALSE(f.Window.Table.PlayEnabled);
    EXPECT_FALSE(f.Window.Pump.PlayCountdown.Flag);
    EXPECT_TRUE(RaisedSlots().empty());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(Visible(f.Window.Operation(i)));
    // Not silently: the user's 过 bubble and a line say so, and the bubble outlasts the echo.
    EXPECT_EQ(f.Window.Sysmsg(0)->List(0), QStringLiteral("没有大过上家的牌，已替您不出"));
    EXPECT_TRUE(Visible(f.Window.Speak(0)));
    Send(TurnPacket(1, 2, 0));
    EXPECT_TRUE(Visible(f.Window.Speak(0)));
}

TEST_F(OwnTurn, LeadingHintRaisesTheLowestGroup)
{
    Send(TurnPacket(8, 1, 1));
    ASSERT_TRUE(f.Window.Table.MustLead);
    LeftClick(0);
    Press(HintButton);
    // When leading, the hint drops the card clicked at slot 0 and raises slots 11 and 12, the
    // lowest pair.
    EXPECT_EQ(RaisedSlots(), (std::vector<int>{11, 12}));
    Press(PlayButton);
    const std::vector<wire::Packet> sent = Queued();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], PlayPacket(1, Pair, {39, 26}));
}

TEST_F(OwnTurn, PassSendsOnceAndLocksTheButtons)
{
    RightSeatPlays({MakeCard(Hearts, 9, 0)}, Single);
    LeftClick(3);
    Press(PassButton);
    const std::vector<wire::Packet> sent = Queued();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], PassPacket(1));
    EXPECT_FALSE(f.Window.Table.PlayEnabled);
    EXPECT_TRUE(RaisedSlots().empty());
    EXPECT_FALSE(Visible(f.Window.Time_Img));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(Visible(f.Window.Operation(i)));
        EXPECT_FALSE(f.Window.Operation(i)->isEnabled());
    }
    // Neither the hidden buttons nor a right click act again.
    LeftClick(3);
    RightClick(3);
    // Pic1 is the table; while the user could still play, a right click there would submit the
    // play.
    QTest::mousePress(f.Window.Pic1, Qt::RightButton);
    EXPECT_TRUE(Queued().empty());
    Send(TurnPacket(1, 2, 0));
    EXPECT_FALSE(Visible(f.Window.Speak(0))) << "the user pressed 不出 and knows";
}

TEST_F(OwnTurn, RightClickOnTheTablePlaysAndF1HidesTheTable)
{
    RightSeatPlays({MakeCard(Hearts, 9, 0)}, Single);
    LeftClick(5);
    // A right click on the table submits the raised card, slot 5 with id 8, as a single.
    QTest::mousePress(f.Window.Pic1, Qt::RightButton, {}, QPoint(5, 5));
    std::vector<wire::Packet> sent = Queued();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], PlayPacket(1, Single, {8}));

    QTest::keyClick(&f.Window, Qt::Key_F1);
    EXPECT_TRUE(f.Window.Table.HiddenMode);
    EXPECT_EQ(f.Window.Table.CountdownLength, 0);
}

TEST_F(OwnTurn, NothingActsBeforeTheLoginIsAccepted)
{
    RightSeatPlays({MakeCard(Hearts, 9, 0)}, Single);
    // With SeatedActive false, a click, the play button and a right click all queue nothing.
    f.Window.Table.SeatedActive = false;
    LeftClick(5);
    Press(PlayButton);
    RightClick(5);
    EXPECT_TRUE(Queued().empty());
    // The small-screen table still plays on a right click.
    f.Window.Pic2->show();
    f.Window.Pic2->raise();
    QTest::mousePress(f.Window.Pic2, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(Queued().size(), 1u);
}

TEST_F(OwnTurn, APlayOnItsWayAlreadyLeavesTheTurnAsItIs)
{
    // The first play went out; a second submit in the same turn (a right click racing the play
    // button) changes nothing: buttons, countdown, hand and send ring stay.
    Send(TurnPacket(8, 1, 0)); // the right seat passes; the user may play anything
    ASSERT_TRUE(f.Window.Table.PlayPending);
    // Clearing PlayPending makes the window behave as though this turn's play has already gone
    // out.
    f.Window.Table.PlayPending = false;
    LeftClick(3);
    ASSERT_TRUE(Visible(f.Window.Operation(PlayButton)));
    ASSERT_TRUE(f.Window.Pump.PlayCountdown.Flag);
    SubmitPlay(f.Play, f.Window);
    EXPECT_TRUE(Visible(f.Window.Operation(PlayButton)));
    EXPECT_TRUE(f.Window.Operation(PlayButton)->isEnabled());
    EXPECT_TRUE(f.Window.Pump.PlayCountdown.Flag);
    EXPECT_TRUE(Visible(f.Window.Time_Img));
    EXPECT_EQ(f.Window.Table.Seats[0].HandCount, 13);
    EXPECT_TRUE(Raised(3));
    EXPECT_TRUE(Queued().empty());
}

TEST_F(OwnTurn, CardsRaisedWhileOthersPlayArePlayedWhenTheTurnComes)
{
    LeftClick(3); // A♠, chosen while the right seat is to act
    LeftClick(4); // A♥
    RightClick(3);
    EXPECT_TRUE(Queued().empty()) << "not the user's turn yet";
    RightSeatPlays({MakeCard(Spades, 8, 0), MakeCard(Clubs, 8, 0)}, Pair);
    EXPECT_EQ(RaisedSlots(), (std::vector<int>{3, 4})) << "the choice survives the turn's coming";
    RightClick(3);
    const std::vector<wire::Packet> sent = Queued();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], PlayPacket(1, Pair, {49, 36}));
}

TEST_F(PlayTable, PlayingTheLastCardMarksTheOwnSeatFirstOut)
{
    // Builds the picture tables at scale 1.0 so FinishOrderPics holds the pictures the mark is
    // checked against.
    BuildPictureTables(f.Window.Pictures, 1.0);
    Deal({MakeCard(Hearts, 9, 7)});
    Send(TurnPacket(8, 1, 1)); // the user leads
    ASSERT_EQ(f.Window.Table.Seats[0].HandCount, 1);
    QTest::mouseClick(Card(0), Qt::LeftButton);
    // Called directly, without a button, SubmitPlay plays the one raised card and empties the
    // hand.
    SubmitPlay(f.Play, f.Window);
    EXPECT_EQ(f.Window.Table.Seats[0].HandCount, 0);
    platform::ImageControl* mark = f.Window.first(0);
    ASSERT_TRUE(Visible(mark));
    // The mark shows the first of the finish-order pictures.
    EXPECT_EQ(mark->property(ShownPictureProperty).toInt(),
              PictureIdOf(f.Window.Pictures.FinishOrderPics[0]))
        << "一游";
    EXPECT_EQ(f.Window.Table.FinishCount, 1);
}
