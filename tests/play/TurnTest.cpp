/*
 * Drives turn handling through the whole window: the fixture deals the thirteen-card hand in
 * SetUp, and each test then sends turn, hand-start and play packets with Send and checks the table
 * records, the operation buttons, the pass and bomb bubbles, the laid-out card images and the
 * countdown. Clicks reach the same records through OnOperationClick, which takes the play state,
 * the audio and the window together. Within a test, the packets build on one another, because each
 * one updates the records that the next one is judged against.
 */
#include "PlayFixture.h"
#include "TestWait.h"
#include "app/Pump.h"
#include "play/HandSelection.h"
#include "play/TableCards.h"
#include "play/TurnButtons.h"
#include "table/PumpTimer.h"

#include <functional>

using namespace tolvane::play;

using namespace rules;

class Turns : public PlayTable
{
protected:
    void SetUp() override { Deal(ThirteenCards()); }
};

TEST_F(Turns, OpeningTheTrickToTheUserOffersPlayAndHintOnly)
{
    Send(TurnPacket(1, 1, 1, {}, 0, 0, 25, 4));
    EXPECT_TRUE(f.Window.Table.MustLead);
    EXPECT_TRUE(f.Window.Table.OwnTurn);
    EXPECT_TRUE(f.Window.Table.PlayEnabled);
    EXPECT_TRUE(f.Window.Table.PlayPending);
    EXPECT_EQ(f.Window.Table.LastPlayType, NoCombination);
    EXPECT_EQ(f.Window.lab_fenshu->Caption(), QStringLiteral("0"));
    EXPECT_EQ(f.Window.Table.Seats[2].Points, 25);
    EXPECT_EQ(f.Window.LblDefen(2)->Caption(), QStringLiteral("25"));
    EXPECT_TRUE(Visible(f.Window.Operation(0)));
    EXPECT_TRUE(Visible(f.Window.Operation(1)));
    EXPECT_FALSE(Visible(f.Window.Operation(2)));
    // With two buttons, they are laid out from x 400 in steps of 78: hint (1) takes 400 and play
    // (0) takes 478. With three buttons, Operation(2) takes 400, as the ordinary turn below
    // checks.
    EXPECT_EQ(f.Window.Operation(1)->x(), 400);
    EXPECT_EQ(f.Window.Operation(0)->x(), 400 + 78);
    EXPECT_EQ(f.Window.Operation(0)->toolTip(), QStringLiteral("可点击右键出牌"));
    EXPECT_TRUE(f.Window.Pump.PlayCountdown.Flag);
    EXPECT_EQ(f.Window.Table.Countdown, 15);
    EXPECT_EQ(f.Window.Number->Caption(), QStringLiteral("15"));
    EXPECT_TRUE(Visible(f.Window.Time_Img));
    // The number is drawn over the clock, not hidden under it.
    const QObjectList& stack = f.Window.Number->parentWidget()->children();
    EXPECT_EQ(f.Window.Time_Img->parentWidget(), f.Window.Number->parentWidget());
    EXPECT_GT(stack.indexOf(f.Window.Number), stack.indexOf(f.Window.Time_Img));
}

// Cards raised when the own turn ran out unanswered go down at its echo (a later 出牌 would play
// cards the user never chose); every other raised card is the user's or the automatic lead's.
TEST_F(Turns, OnlyAnUnansweredOwnTurnLowersTheRaisedCardsAtItsEcho)
{
    // Counts the raised slots, so each case can compare a single number after the echo.
    const auto raised = [&] {
        int n = 0;
        for (bool up : RaisedSlots(f.Window))
            n += up;
        return n;
    };
    // Forcing Countdown to zero and ticking the pump makes the client's own expiry path act for
    // the user. Stopping the pump afterwards keeps later packets free of stray ticks.
    const auto runOutTheClock = [&] {
        f.Window.Table.Countdown = 0;
        for (int i = 0; i < 20; ++i)
            PumpTick(f);
        StopPump(f.Window);
    };
    // The play echo names this card, so the echoed play matches a card that is really in the hand.
    const CardWord lowFour = HandWords()[12]; // 4♥, the hand's last card
    const wire::Packet ownLead = TurnPacket(1, 1, 1);
    const wire::Packet ownFollow = TurnPacket(8, 1, 0, {MakeCard(Hearts, 3, 0)}, Single);
    const wire::Packet passEcho = TurnPacket(1, 2, 0);
    const wire::Packet playEcho = TurnPacket(1, 2, 0, {lowFour}, Single);
    // Each case has a turn that reaches the user, an action taken during it, the echo that
    // follows, and the number of cards expected to stay raised.
    struct Case {
        const char* how;
        wire::Packet turn;
        std::function<void()> act;
        wire::Packet echo;
        int raisedAfter;
    } cases[] = {
        {"the server passed for the user", ownFollow,
         [&] {
             RaiseSlots(f.Window, {0, 1});
         },
         passEcho, 0},
        {"the client's clock ran out and passed", ownFollow,
         [&] {
             RaiseSlots(f.Window, {0, 1});
             runOutTheClock();
         },
         passEcho, 0},
        {"played, then one raised before the echo", ownLead,
         [&] {
             RaiseSlots(f.Window, {12});
             OnOperationClick(f.Play, f.Audio, f.Window, PlayButton);
             RaiseSlots(f.Window, {0});
         },
         playEcho, 1},
        {"passed, then one raised before the echo", ownFollow,
         [&] {
             RaiseSlots(f.Window, {0, 1});
             OnOperationClick(f.Play, f.Audio, f.Window, PassButton);
             RaiseSlots(f.Window, {2});
         },
         passEcho, 1},
        {"the lead ran out: the last card played, the lowest group hinted", ownLead, runOutTheClock,
         playEcho, 1},
        {"raised while another seat plays to the user", TurnPacket(4, 8, 0),
         [&] { RaiseSlots(f.Window, {2}); }, ownFollow, 1},
    };
    // Every case begins with a fresh hand-start packet, so no raised card or turn carries over
    // from the case before.
    for (const Case& c : cases) {
        Send(HandStartPacket(1, ThirteenCards(), {2, 4, 8}, {13, 13, 13}));
        Send(c.turn);
        c.act();
        Send(c.echo);
        EXPECT_EQ(raised(), c.raisedAfter) << c.how;
    }
}

TEST_F(Turns, OrdinaryOwnTurnOffersAllThreeButtons)
{
    Send(TurnPacket(1, 8, 1));
    // Seat 8 plays a single to the user, so follow, pass and hint all apply.
    Send(TurnPacket(8, 1, 0, {MakeCard(Hearts, 9, 0)}, Single, 0));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Visible(f.Window.Operation(i))) << i;
    EXPECT_FALSE(f.Window.Table.MustLead);
    EXPECT_EQ(f.Window.Operation(2)->x(), 400);
    EXPECT_EQ(f.Window.Table.LastPlayType, Single);
}

TEST_F(Turns, TheLastPlayOfTheHandGivesNoButtonsButRunsTheClock)
{
    Send(TurnPacket(1, 8, 1));
    // This packet hands the turn to the user but ends the trick. No button shows, while the clock
    // still runs, and the packet's points land on position 3 (flag 8).
    Send(TurnPacket(8, 1, 10, {MakeCard(Hearts, 9, 0)}, Single, 15, 40, 8));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(Visible(f.Window.Operation(i))) << i;
    EXPECT_TRUE(f.Window.Table.OwnTurn);
    EXPECT_TRUE(f.Window.Pump.PlayCountdown.Flag);
    EXPECT_EQ(f.Window.Table.LastPlayType, NoCombination); // the trick is over
    EXPECT_EQ(f.Window.Table.Seats[3].Points, 40);
}

TEST_F(Turns, PassBubblesAndTableClearing)
{
    Send(TurnPacket(2, 2, 1)); // first turn of the hand: no bubble for anybody
    EXPECT_FALSE(Visible(f.Window.Speak(1)));
    // The first turn of the hand shows no bubble. After that, each pass bubbles its own seat and
    // hides the seat that bubbled before it, as the checks that follow trace.
    Send(TurnPacket(2, 4, 0, {MakeCard(Hearts, 6, 0)}, Single, 0));
    EXPECT_TRUE(Visible(f.Window.cardImage1(0)));
    Send(TurnPacket(4, 8, 0));
    EXPECT_TRUE(Visible(f.Window.Speak(2)));
    Send(TurnPacket(8, 1, 0));
    EXPECT_TRUE(Visible(f.Window.Speak(3)));
    EXPECT_FALSE(Visible(f.Window.Speak(2)));
    // Sub-type 9 clears the table and keeps the play to beat.
    Send(TurnPacket(1, 2, 9));
    EXPECT_FALSE(Visible(f.Window.cardImage1(0)));
    EXPECT_EQ(f.Window.Table.LastPlayType, Single);
    // The user's pass shows no bubble; a spectator's bottom seat is another player, whose does.
    Send(TurnPacket(1, 2, 0));
    EXPECT_FALSE(Visible(f.Window.Speak(0)));
    f.Window.Table.SpectatorMode = true;
    Send(TurnPacket(1, 2, 0));
    EXPECT_TRUE(Visible(f.Window.Speak(0)));
}

TEST_F(Turns, ReceivedPlaysAreLaidOutAndRemembered)
{
    Send(TurnPacket(1, 4, 1));
    Send(TurnPacket(4, 8, 0, {MakeCard(Spades, 8, 0), MakeCard(Hearts, 8, 0)}, Pair, 10));
    // Position 2's column keeps the number of laid cards in row 33, and in rows 0 and up the image
    // indices it used. The pair here takes images 0 and 1.
    const TableCardColumn& top = f.Window.Table.TableCards[2];
    EXPECT_EQ(top[33], 2);
    EXPECT_EQ(top[0], 0);
    EXPECT_EQ(top[1], 1);
    EXPECT_TRUE(Visible(f.Window.cardImage2(0)));
    EXPECT_TRUE(Visible(f.Window.cardImage2(1)));
    EXPECT_EQ(f.Window.cardImage2(0)->size(), QSize(80, 108));
    EXPECT_EQ(f.Window.Table.Seats[2].HandCount, 11);
    EXPECT_EQ(f.Window.Table.LastPlayType, Pair);
    EXPECT_EQ(f.Window.Table.LastPlayCount, 2);
    // The remembered play keeps rank times 256 plus the suit. The 8♠ is therefore 8 * 256 +
    // Spades, without the card's id.
    EXPECT_EQ(f.Window.Table.LastPlayCards[0], 8 * 256 + Spades);
    EXPECT_EQ(f.Window.lab_fenshu->Caption(), QStringLiteral("10"));

    // The same seat again: its earlier cards become the previous trick, new images are used.
    Send(TurnPacket(
        4, 8, 0,
        {MakeCard(Spades, 7, 0), MakeCard(Hearts, 7, 0), MakeCard(0, 7, 0), MakeCard(Clubs, 7, 0)},
        FourOfAKind, 10));
    // A second play from the same seat moves its column into PreviousTableCards. The new cards
    // take images from index 2 onwards, so image 0 hides and top[0] becomes 2. Four cards take the
    // hand from 11 to 7.
    EXPECT_EQ(f.Window.Table.PreviousTableCards[2][33], 2);
    EXPECT_FALSE(Visible(f.Window.cardImage2(0)));
    EXPECT_TRUE(Visible(f.Window.cardImage2(2)));
    EXPECT_EQ(top[0], 2);
    EXPECT_TRUE(Visible(f.Window.Speak(2))); // the bomb bubble
    EXPECT_EQ(f.Window.Table.Seats[2].HandCount, 7);

    // The user's own play echoed back lays nothing out.
    const TableState before = f.Window.Table;
    Send(TurnPacket(1, 2, 0, {MakeCard(Spades, 14, 0)}, Single, 10));
    EXPECT_EQ(f.Window.Table.TableCards, before.TableCards);
    EXPECT_EQ(f.Window.Table.LastPlayType, before.LastPlayType);
}

TEST_F(Turns, ACardTheServerPlayedForTheUserLeavesTheHand)
{
    // After a reconnect the echo of a play the server made for us names a card still in hand.
    const std::vector<CardWord> hand = HandWords();
    // The hand shrinks to 12, the removed card is the last word, and the picture that showed slot
    // 12 is hidden.
    Send(TurnPacket(1, 2, 0, {hand.back()}, Single));
    EXPECT_EQ(f.Window.Table.Seats[0].HandCount, 12);
    EXPECT_EQ(HandWords(), std::vector<CardWord>(hand.begin(), hand.end() - 1));
    EXPECT_FALSE(Visible(f.Window.cardImage0(f.Window.Table.Seats[0].HandPicture[12])));
}

TEST_F(Turns, SeatsRunningOutGetTheFinishingOrderUpToThree)
{
    f.Window.Table.Seats[1].HandCount = 1;
    f.Window.Table.Seats[2].HandCount = 1;
    f.Window.Table.Seats[3].HandCount = 1;
    // One seat has already finished, so the next seat to run out takes first(1). The seat after it
    // takes first(2) and brings the count to 3. The third seat gets no first(3), and the count
    // stays at 3.
    f.Window.Table.FinishCount = 1;
    Send(TurnPacket(2, 4, 0, {MakeCard(Hearts, 6, 0)}, Single));
    EXPECT_TRUE(Visible(f.Window.first(1)));
    EXPECT_FALSE(Visible(f.Window.shanImage(0)));
    Send(TurnPacket(4, 8, 0, {MakeCard(Hearts, 7, 0)}, Single));
    EXPECT_TRUE(Visible(f.Window.first(2)));
    EXPECT_EQ(f.Window.Table.FinishCount, 3);
    Send(TurnPacket(8, 1, 0, {MakeCard(Hearts, 8, 0)}, Single));
    EXPECT_FALSE(Visible(f.Window.first(3)));
    EXPECT_EQ(f.Window.Table.FinishCount, 3);
}

TEST_F(Turns, OversizedPlaysStopAtTheLastImage)
{
    // Forty cards are clipped to 33 images and to a remembered count of 33. The hand count of 13
    // stops at 0 rather than going below it.
    std::vector<CardWord> many(40, MakeCard(Hearts, 9, 0));
    Send(TurnPacket(2, 4, 0, many, Single));
    EXPECT_EQ(f.Window.Table.TableCards[1][33], 33);
    EXPECT_EQ(f.Window.Table.LastPlayCount, 33);
    EXPECT_EQ(f.Window.Table.Seats[1].HandCount, 0);
    Send(TurnPacket(2, 4, 0, {MakeCard(Hearts, 9, 0)}, Single));
    EXPECT_EQ(f.Window.Table.TableCards[1][33], 0);
}

TEST_F(Turns, ThePreviousTrickShowsForAWhile)
{
    Send(TurnPacket(1, 4, 1));
    Send(TurnPacket(4, 8, 0, {MakeCard(Spades, 8, 0)}, Single));
    Send(TurnPacket(4, 8, 1));
    Send(TurnPacket(4, 8, 0, {MakeCard(Spades, 9, 0)}, Single));
    EXPECT_TRUE(Visible(f.Window.cardImage2(1)));
    OnOperationClick(f.Play, f.Audio, f.Window, LastTrickButton);
    EXPECT_TRUE(Visible(f.Window.cardImage2(0)));
    EXPECT_FALSE(Visible(f.Window.cardImage2(1)));
    // The last-trick view shows the earlier card, image 0, and starts Timerformer. Shortening its
    // interval to 10 ms lets the wait see the view end, the current image 1 come back and the
    // timer stop.
    EXPECT_TRUE(f.Window.Timerformer->isActive());
    EXPECT_FALSE(f.Window.Table.LastTrickViewReady);
    f.Window.Timerformer->setInterval(10);
    f.Window.Timerformer->start();
    EXPECT_TRUE(WaitFor([&] { return f.Window.Table.LastTrickViewReady; }));
    EXPECT_FALSE(Visible(f.Window.cardImage2(0)));
    EXPECT_TRUE(Visible(f.Window.cardImage2(1)));
    EXPECT_FALSE(f.Window.Timerformer->isActive());
}

// 排序 toggles the hand between rank order and grouped by count, each card keeping its raised
// state and the slots their places; 恢复 lowers every raised card.
TEST_F(Turns, SortAndRestoreReorderAndLowerTheHand)
{
    const std::vector<CardWord> ranked = HandWords();
    std::vector<int> lefts;
    for (int k = 0; k < 13; ++k)
        lefts.push_back(Card(k)->x());
    RaiseSlots(f.Window, {0}); // K♠
    OnOperationClick(f.Play, f.Audio, f.Window, SortButton);
    // The pairs A, 9 and 4 lead; then the singles in rank order.
    const std::vector<CardWord> grouped = HandWords();
    // Grouped slot k holds the card that was at ranked slot from[k]. K♠ was raised at ranked slot
    // 0, and from[6] is 0, so K♠ is at grouped slot 6 and is the only raised card there. The slot
    // x positions stay unchanged.
    const std::vector<int> from = {3, 4, 6, 7, 11, 12, 0, 1, 2, 5, 8, 9, 10};
    for (int k = 0; k < 13; ++k) {
        EXPECT_EQ(grouped[std::size_t(k)], ranked[std::size_t(from[std::size_t(k)])]) << k;
        EXPECT_EQ(Card(k)->x(), lefts[std::size_t(k)]) << k;
        EXPECT_EQ(Raised(k), k == 6) << k;
    }
    // Sorting a second time brings back rank order, with K♠ raised again at slot 0.
    OnOperationClick(f.Play, f.Audio, f.Window, SortButton);
    EXPECT_EQ(HandWords(), ranked);
    EXPECT_TRUE(Raised(0));

    // Raising two more cards shows that restore lowers every raised card, not only the ones raised
    // since the sort.
    RaiseSlots(f.Window, {3, 12});
    OnOperationClick(f.Play, f.Audio, f.Window, RestoreButton);
    for (int k = 0; k < 13; ++k)
        EXPECT_FALSE(Raised(k)) << k;
}
