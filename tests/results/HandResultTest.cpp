/*
 * Drives whole hands through the results fixture and checks what the fourth result packet writes.
 * That covers the eight record-board pages, the hero board's grades and running totals, the
 * table's cash and level captions, the win and loss tallies, the continue countdown and the file
 * in the home directory. ScoredHand builds one scored hand whose fields each test turns into
 * packets with ResultPacket. Deliver sends one packet and DeliverHand sends a hand's four. Later
 * tests vary one input at a time: the running totals over two hands, the level and count text, a
 * bad sign byte, the reveal of remaining cards, spectator and hidden tables, the view buttons and
 * the result sound.
 */
#include "PlayFixture.h"
#include "ResultsFixture.h"
#include "audio/SoundFiles.h"
#include "platform/ProgramDir.h"
#include "protocol/Dispatcher.h"
#include "results/HeroWindow.h"
#include "results/LevelNames.h"

#include <QDir>
#include <QFile>

using namespace tolvane::protocol;

namespace
{

// A hand as the server scores it: seat 1 first out with 60 card points wins 45 points at
// stake 10; seat 2 loses nothing; seats 4 and 8 lose.
std::vector<ResultFields> ScoredHand()
{
    // Seat flag 1 is position 0. Its page shows the won points from deltaSize, then the total of
    // 1000, the tax line and the final 970.
    ResultFields win;
    win.seatFlag = 1;
    win.stake = 500;
    win.finishOrder = 1;
    win.cardPoints = 50;
    win.finalScoreSize = 70;
    win.place = 1;
    win.deltaSize = 45;
    win.outcome = 1;
    win.total = 1000;
    win.finalAmount = 970;
    win.level = 3;
    // Draw(2) keeps its default outcome, so this seat's page takes the draw layout with blank
    // lines where the total and tax go.
    ResultFields draw = Draw(2);
    draw.stake = 500;
    draw.finishOrder = 2;
    draw.cardPoints = 15;
    draw.finalScoreSize = 25;
    draw.place = 2;
    ResultFields loss;
    loss.seatFlag = 4;
    loss.stake = 500;
    loss.finishOrder = 3;
    loss.cardPoints = 25;
    loss.finalScoreSize = 15;
    loss.place = 3;
    loss.deltaSize = 10;
    loss.outcome = 2;
    loss.total = 100;
    loss.finalAmount = 100;
    loss.level = 2;
    // Copies the loss and changes only what differs. Sign 2 turns the final score size of 10 into
    // the "-10" line on page 3.
    ResultFields last = loss;
    last.seatFlag = 8;
    last.finishOrder = 4;
    last.cardPoints = 10;
    last.finalScoreSize = 10;
    last.sign = 2;
    last.place = 4;
    last.deltaSize = 35;
    last.total = 350;
    last.finalAmount = 350;
    last.remaining = {0x05040801u, 0x060E0402u, 0x070D0204u};
    return {win, draw, loss, last};
}

} // namespace

// Pages 0 to 3 hold each position's full page, and pages 4 to 7 hold the one-line final amount of
// positions 0 to 3. For example, State(4) shows position 0's 970.
TEST_F(ResultsTable, ThreeResultsWaitAndTheFourthWritesEveryColumn)
{
    const std::vector<ResultFields> hand = ScoredHand();
    for (int k = 0; k < 3; ++k)
        Deliver(ResultPacket(hand[std::size_t(k)]));
    // Nothing is written until the fourth packet, so every page must still be empty here.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(f->Results.Score->State(i)->ListCount(), 0) << i;
    EXPECT_EQ(f->Window.Table.HandsPlayed, 0);
    EXPECT_TRUE(f->Window.Table.InGame);
    EXPECT_FALSE(f->Results.Score->isVisible());

    Deliver(ResultPacket(hand[3]));
    // The won page has 18 lines. The total of 1000 comes before the tax line, and the closing
    // total shows the 970 left after it.
    const QStringList won = {"房间条数：500金币",
                             "",
                             "第1游",
                             "",
                             "第1名",
                             "",
                             "牌面得分: 50",
                             "",
                             "最终得分: 70",
                             "",
                             "赢的分数：45",
                             "-----------",
                             "总分：1000金币",
                             "-----------",
                             "",
                             "扣税3%",
                             "",
                             "总分：970金币"};
    EXPECT_EQ(Lines(f->Results.Score->State(0)), won);
    EXPECT_EQ(Lines(f->Results.Score->State(4)), QStringList{"最终分：970金币"});
    // The drawn page has 16 lines, because no tax line is written. The closing total reads 0.
    const QStringList drawn = {"房间条数：500金币",
                               "",
                               "第2游",
                               "",
                               "第2名",
                               "",
                               "牌面得分: 15",
                               "",
                               "最终得分: 25",
                               "",
                               "平局",
                               "-----------",
                               "",
                               "",
                               "",
                               "总分：0金币"};
    EXPECT_EQ(Lines(f->Results.Score->State(1)), drawn);
    EXPECT_EQ(Lines(f->Results.Score->State(5)), QStringList{"最终分：0金币"});
    // Flag 8 is position 3. Its loss writes the total as -350 twice and leaves the tax line empty.
    const QStringList lost = {"房间条数：500金币",
                              "",
                              "第4游",
                              "",
                              "第4名",
                              "",
                              "牌面得分: 10",
                              "",
                              "最终得分: -10",
                              "",
                              "输的分数：35",
                              "-----------",
                              "总分：-350金币",
                              "-----------",
                              "",
                              "",
                              "",
                              "总分：-350金币"};
    EXPECT_EQ(Lines(f->Results.Score->State(3)), lost);
    EXPECT_EQ(Lines(f->Results.Score->State(7)), QStringList{"最终分：-350金币"});

    // The loss at position 2 has no sign byte, yet its grade reads -100. The minus here follows
    // outcome 2 alone.
    EXPECT_EQ(Lines(f->Results.Hero->Grade(0)), QStringList{"970"});
    EXPECT_EQ(Lines(f->Results.Hero->Grade(2)), QStringList{"-100"});
    EXPECT_EQ(f->Results.Hero->sunScore(3)->Caption(), "-350");
    // The hand number is left-justified to 12 characters, the same form the tests in
    // RecordWindowsTest add by hand.
    EXPECT_EQ(Lines(f->Results.Hero->Num), QStringList{"1           "});

    // The fixture's 1000 coins give 1000 + 970 = 1970 at position 0 and 1000 - 100 = 900 at
    // position 2.
    EXPECT_EQ(f->Window.Cash(0)->Caption(), "1970金币");
    EXPECT_EQ(f->Window.Cash(2)->Caption(), "900金币");
    EXPECT_EQ(f->Window.Level(0)->Caption(), "第三级");
    EXPECT_EQ(f->Window.Table.Profiles[0].Wins, 1);
    EXPECT_EQ(f->Window.Table.Profiles[3].Losses, 1);
    // A draw changes neither tally.
    EXPECT_EQ(f->Window.Table.Profiles[1].Wins + f->Window.Table.Profiles[1].Losses, 0);

    EXPECT_EQ(f->Window.Table.HandsPlayed, 1);
    // The result count goes back to 0 so the next hand's four packets start a new count. The room
    // stake keeps the hand's 500.
    EXPECT_EQ(f->Results.State.ResultCount, 0);
    EXPECT_EQ(f->Results.State.RoomStake, 500u);
    EXPECT_TRUE(f->Results.Score->isVisible());
    // A seated player is asked to continue within a 15-second countdown, and the continue button
    // is unlocked.
    EXPECT_EQ(Lines(f->Window.Sysmsg(0)), QStringList{"请点击【继续】按钮继续游戏！"});
    EXPECT_EQ(Lines(f->Window.Sysmsg(1)), QStringList{"游戏将在15秒内开始"});
    EXPECT_FALSE(f->Window.Table.ButtonLocked[2]);
    EXPECT_FALSE(f->Window.Table.InGame);
    EXPECT_FALSE(f->Window.Table.TableCleared);
    EXPECT_TRUE(f->Window.Pump.ContinueCountdown.Flag);
    EXPECT_EQ(f->Window.Table.Countdown, 15);
    EXPECT_EQ(f->Window.Number->Caption(), "15");
    EXPECT_FALSE(f->Window.Number->isHidden());
    EXPECT_FALSE(f->Window.Time_Img->isHidden());
    EXPECT_TRUE(f->Window.LblDefen2->isHidden());
    EXPECT_EQ(boxes.Count(), 0);
    // Finishing the hand also leaves an info.lz file in the home directory.
    EXPECT_TRUE(QFile::exists(QDir(home.path()).filePath("info.lz")));
    // The page's blank spacing lines cannot be picked; its lines of text can.
    const platform::ListBoxControl* page = f->Results.Score->State(0);
    for (int row = 0; row < page->count(); ++row)
        EXPECT_EQ(bool(page->item(row)->flags() & Qt::ItemIsSelectable),
                  !page->item(row)->text().isEmpty())
            << row;
}

TEST_F(ResultsTable, RunningTotalsCoinsAndZeroLoss)
{
    // Hand 1: position 0 loses 500; position 1 loses with F = 0; position 2 holds 300 coins
    // and loses 500.
    ResultFields lose500;
    lose500.seatFlag = 1;
    lose500.outcome = 2;
    lose500.total = 500;
    lose500.finalAmount = 500;
    ResultFields zeroLoss;
    zeroLoss.seatFlag = 2;
    zeroLoss.outcome = 2;
    ResultFields poor = lose500;
    poor.seatFlag = 4;
    f->Window.Table.Profiles[2].Coins = 300;
    DeliverHand({lose500, zeroLoss, poor, Draw(8)});

    EXPECT_EQ(Lines(f->Results.Score->State(1)).mid(12),
              (QStringList{"总分：0金币", "-----------", "", "", "", "总分：0金币"}));
    EXPECT_EQ(Lines(f->Results.Score->State(5)), QStringList{"最终分：0金币"});
    EXPECT_EQ(Lines(f->Results.Hero->Grade(1)), QStringList{"0"});
    EXPECT_EQ(f->Results.Hero->sunScore(0)->Caption(), "-500");
    // Losing 500 from 300 coins leaves 0, not -200.
    EXPECT_EQ(f->Window.Cash(2)->Caption(), "0金币");
    EXPECT_EQ(f->Window.Table.Profiles[2].Coins, 0);

    // Hand 2: position 0 wins 970 after the running total of -500.
    ResultFields win;
    win.seatFlag = 1;
    win.outcome = 1;
    win.total = 1000;
    win.finalAmount = 970;
    // With moneyKind 2, the cash caption takes the 金条 unit in place of 金币.
    win.moneyKind = 2;
    DeliverHand({Draw(2), Draw(4), win, Draw(8)});
    EXPECT_TRUE(Lines(f->Results.Score->State(0)).contains("扣税3%"));
    EXPECT_EQ(Lines(f->Results.Score->State(4)), QStringList{"最终分：970金币"});
    // The running total is -500 + 970 = 470. The grade list keeps one row per hand.
    EXPECT_EQ(f->Results.Hero->sunScore(0)->Caption(), "470");
    EXPECT_EQ(Lines(f->Results.Hero->Grade(0)), (QStringList{"-500", "970"}));
    // 1000 - 500 + 970 = 1470.
    EXPECT_EQ(f->Window.Cash(0)->Caption(), "1470金条");
    EXPECT_EQ(Lines(f->Results.Hero->Num), (QStringList{"1           ", "2           "}));
    EXPECT_EQ(f->Window.Table.HandsPlayed, 2);
}

// Only levels 1 to 40 rewrite the caption. Each case first sets the caption to 旧, so 0 and 41 show
// that it was left alone.
TEST_F(ResultsTable, LevelBytesOutsideOneToFortyLeaveTheLabel)
{
    const struct {
        int level;
        const char* shown;
    } cases[] = {{0, "旧"}, {40, "第四十级"}, {41, "旧"}, {1, "第一级"}, {21, "第二十一级"}};
    for (const auto& c : cases) {
        f->Window.Level(1)->SetCaption("旧");
        ResultFields r = Draw(2);
        r.level = c.level;
        DeliverHand({Draw(1), r, Draw(4), Draw(8)});
        EXPECT_EQ(f->Window.Level(1)->Caption(), QString::fromUtf8(c.shown)) << c.level;
    }
    EXPECT_EQ(LevelName(10), "第十级");
    EXPECT_EQ(LevelName(11), "第十一级");
    EXPECT_EQ(LevelName(30), "第三十级");
    // LevelName gives an empty string for 0.
    EXPECT_EQ(LevelName(0), "");
}

// CountText writes the shortest decimal. It never uses an exponent, and negative zero shows as 0.
TEST_F(ResultsTable, CountsShowInShortestDecimal)
{
    EXPECT_EQ(CountText(970), "970");
    EXPECT_EQ(CountText(-500), "-500");
    EXPECT_EQ(CountText(-0.0), "0");
    EXPECT_EQ(CountText(1e15), "1000000000000000");
    EXPECT_EQ(CountText(2.5), "2.5");

    // A 64-bit count keeps every digit a double can hold, with no separators or exponent.
    ResultFields rich;
    rich.seatFlag = 1;
    rich.outcome = 1;
    // Twelve-digit amounts pass through unrounded to both the total line and the final line.
    rich.total = 123456789012ull;
    rich.finalAmount = 119753085342ull;
    DeliverHand({rich, Draw(2), Draw(4), Draw(8)});
    EXPECT_EQ(Lines(f->Results.Score->State(4)), QStringList{"最终分：119753085342金币"});
    EXPECT_TRUE(Lines(f->Results.Score->State(0)).contains("总分：123456789012金币"));
}

// Sign 0 raises one message box. That page then leaves out its final-score pair, and the hand
// still completes.
TEST_F(ResultsTable, BadSignByteShowsTheErrorAndTheRestFollows)
{
    ResultFields r = Draw(4);
    r.sign = 0;
    r.outcome = 2;
    r.deltaSize = 7;
    r.total = 70;
    r.finalAmount = 70;
    ResultFields odd = Draw(8);
    odd.outcome = 9; // shown as a draw without a message
    DeliverHand({Draw(1), Draw(2), r, odd});

    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Entries()[0].text, "错误！***0");
    EXPECT_EQ(boxes.Entries()[0].caption, "错误");
    EXPECT_EQ(boxes.Entries()[0].buttons, platform::MessageButtons::Ok);
    const QStringList lines = Lines(f->Results.Score->State(2));
    EXPECT_FALSE(lines.join('|').contains("最终得分"));
    // Without the final-score pair, the lost-points line moves up from row 10 to row 8.
    EXPECT_EQ(lines.mid(8, 2), (QStringList{"输的分数：7", "-----------"}));
    EXPECT_EQ(Lines(f->Results.Score->State(6)), QStringList{"最终分：-70金币"});
    EXPECT_TRUE(Lines(f->Results.Score->State(3)).contains("平局"));
    EXPECT_EQ(f->Window.Table.HandsPlayed, 1);
}

// Remaining cards of another seat are sorted and laid out from that seat's play anchor. The own
// hand and a seat with no cards stay untouched.
TEST_F(ResultsTable, RevealsRemainingCardsAtTheSeatsPlace)
{
    SeatRecord& top = f->Window.Table.Seats[2];
    top.PlayAnchorX = 380;
    top.PlayAnchorY = 195;
    top.HandCount = 3;
    for (int j = 0; j < 3; ++j)
        top.HandPicture[std::size_t(j)] = std::int16_t(j);
    // Slot 5 is visible before the reveal, so its hiding shows that slots past the revealed count
    // are cleared.
    f->Window.cardImage2(5)->show(); // a card of the last trick
    f->Window.cardImage0(0)->move(11, 22);
    // The own seat starts with an ace at a moved image. The test checks that own.remaining does
    // not replace it.
    f->Window.Table.Seats[0].Hand[0] = rules::MakeCard(8, 14, 7);
    f->Window.Table.Seats[0].HandCount = 1;

    ResultFields left = Draw(2); // no cards left: nothing shown
    ResultFields across = Draw(4);
    // 4♦, A♠, K♥: shown high to low.
    across.remaining = {std::uint32_t(rules::MakeCard(1, 4, 0)),
                        std::uint32_t(rules::MakeCard(8, 14, 51)),
                        std::uint32_t(rules::MakeCard(4, 13, 35))};
    ResultFields own = Draw(1);
    own.remaining = {std::uint32_t(rules::MakeCard(2, 5, 14))};
    DeliverHand({own, left, across, Draw(8)});

    EXPECT_EQ(top.HandCount, 3);
    EXPECT_EQ(rules::RankOf(top.Hand[0]), 14);
    EXPECT_EQ(rules::RankOf(top.Hand[1]), 13);
    EXPECT_EQ(rules::RankOf(top.Hand[2]), 4);
    // The cards start right of the anchor x of 380, at these fixed lefts, all at the anchor y of
    // 195.
    const int lefts[] = {415, 433, 450};
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(f->Window.cardImage2(j)->x(), lefts[j]) << j;
        EXPECT_EQ(f->Window.cardImage2(j)->y(), 195) << j;
        EXPECT_FALSE(f->Window.cardImage2(j)->isHidden()) << j;
    }
    EXPECT_TRUE(f->Window.cardImage2(5)->isHidden());
    // The seat with no remaining words gets a count of 0, and all 33 of its images stay hidden.
    EXPECT_EQ(f->Window.Table.Seats[1].HandCount, 0);
    for (int j = 0; j < 33; ++j)
        EXPECT_TRUE(f->Window.cardImage1(j)->isHidden()) << j;
    // The own hand stays as it was.
    EXPECT_EQ(f->Window.Table.Seats[0].HandCount, 1);
    EXPECT_EQ(rules::RankOf(f->Window.Table.Seats[0].Hand[0]), 14);
    EXPECT_EQ(f->Window.cardImage0(0)->pos(), QPoint(11, 22));
}

// Byte 16 of the packet is the card count. 200 is cut to the 33 hand slots, and the hand still
// completes normally.
TEST_F(ResultsTable, CardCountBeyondTheSlotsIsCut)
{
    wire::Packet p = ResultPacket(Draw(8));
    p[16] = 200; // more cards than a hand can hold; the words run into the score bytes
    DeliverHand({Draw(1), Draw(2), Draw(4)});
    Deliver(p);
    EXPECT_EQ(f->Window.Table.Seats[3].HandCount, 33);
    EXPECT_EQ(f->Window.Table.HandsPlayed, 1);
    EXPECT_EQ(Lines(f->Window.Sysmsg(0)), QStringList{"请点击【继续】按钮继续游戏！"});
}

// With both flags set, the hand is counted but shows no countdown, prompt or board, and the
// continue button is not enabled.
TEST_F(ResultsTable, SpectatorsAndHiddenTablesGetNoCountdownOrBoard)
{
    f->Window.Table.SpectatorMode = true;
    f->Window.Table.HiddenMode = true;
    f->Window.AnNiu(2)->setEnabled(false);
    DeliverHand({Draw(1), Draw(2), Draw(4), Draw(8)});
    EXPECT_FALSE(f->Window.Pump.ContinueCountdown.Flag);
    EXPECT_TRUE(f->Window.Number->isHidden());
    // No call to continue and no button for it: a spectator has nothing to continue.
    EXPECT_TRUE(Lines(f->Window.Sysmsg(0)).isEmpty());
    EXPECT_TRUE(Lines(f->Window.Sysmsg(1)).isEmpty());
    EXPECT_FALSE(f->Window.AnNiu(2)->isEnabled());
    EXPECT_FALSE(f->Results.Score->isVisible());
    EXPECT_EQ(f->Window.Table.HandsPlayed, 1);
}

// A spectator has no 继续: the board of the hand it watched closes when the next is dealt.
TEST_F(ResultsTable, TheNextDealClosesTheBoardForASpectator)
{
    f->Window.Table.SpectatorMode = true;
    DeliverHand({Draw(1), Draw(2), Draw(4), Draw(8)});
    ASSERT_TRUE(f->Results.Score->isVisible());
    // For a spectator, only the next deal's start packet closes the board.
    DispatchPacket(f->Parts(), HandStartPacket(1, {rules::MakeCard(rules::Hearts, 9, 0)}, {2, 4, 8},
                                               {13, 13, 13}));
    EXPECT_FALSE(f->Results.Score->isVisible());
}

// Sort, previous trick and restore are the seated player's, from the deal to the hand's result.
TEST_F(ResultsTable, TheViewButtonsLastFromTheDealToTheResult)
{
    for (const bool spectator : {false, true}) {
        f->Window.Table.SpectatorMode = spectator;
        Deliver(
            HandStartPacket(1, {rules::MakeCard(rules::Hearts, 9, 0)}, {2, 4, 8}, {13, 13, 13}));
        // Operation buttons 3 to 5 are shown and enabled after the deal only when the player is
        // seated. After the result they are hidden either way.
        for (int j = 3; j <= 5; ++j) {
            const platform::ImageControl* button = f->Window.Operation(j);
            EXPECT_EQ(!button->isHidden() && button->isEnabled(), !spectator) << j << spectator;
        }
        DeliverHand({Draw(1), Draw(2), Draw(4), Draw(8)});
        for (int j = 3; j <= 5; ++j)
            EXPECT_TRUE(f->Window.Operation(j)->isHidden()) << j << spectator;
    }
}

TEST_F(ResultsTable, ResultSoundFollowsTheOwnOutcome)
{
    // The client finds its sounds in <program dir>/../common.
    const QString bin = QDir(home.path()).filePath("bin");
    const QString pk = QDir(home.path()).filePath("common/pk");
    ASSERT_TRUE(QDir().mkpath(bin) && QDir().mkpath(pk));
    const QString source = qEnvironmentVariable("TOLVANE_SOURCE_DIR") + "/common/";
    for (const char* file : {SoundFiles::HandWon, SoundFiles::HandLost})
        ASSERT_TRUE(
            QFile::copy(source + file, QDir(home.path()).filePath(QString("common/") + file)));
    // With the home set to bin, the sounds are found in the sibling common directory that was
    // filled above.
    qputenv("TOLVANE_HOME", bin.toUtf8());

    ResultFields win = Draw(1);
    win.outcome = 1;
    DeliverHand({win, Draw(2), Draw(4), Draw(8)});
    // An own win plays sys121.
    EXPECT_TRUE(f->Audio.Sound.CurrentPath().endsWith("pk/sys121.wav"))
        << qPrintable(f->Audio.Sound.CurrentPath());
    EXPECT_EQ(f->Audio.Sound.Volume(), 0);

    // An own draw plays sys150.
    DeliverHand({Draw(1), Draw(2), Draw(4), Draw(8)});
    EXPECT_TRUE(f->Audio.Sound.CurrentPath().endsWith("pk/sys150.wav"));

    // With effects off, the win plays nothing. The last path stays and the player stays stopped.
    f->Audio.Sound.StopSound();
    f->Audio.Sound.EffectsOn = false;
    DeliverHand({win, Draw(2), Draw(4), Draw(8)});
    EXPECT_TRUE(f->Audio.Sound.CurrentPath().endsWith("pk/sys150.wav"));
    EXPECT_TRUE(f->Audio.Sound.IsStopped());
}
