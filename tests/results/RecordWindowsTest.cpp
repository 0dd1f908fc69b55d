/*
 * Checks the windows around the record board through the results fixture. On the hero board, the
 * hand-number list and the four grade lists keep one selected row and one scroll position. A
 * double click loads a saved hand's pages onto the record board. The button row and the close
 * buttons toggle both boards, and hovering over an avatar shows the profile window. ClickLine
 * clicks the centre of one row so that the list's own click handling runs. WaitFor polls until a
 * board shown with ShowHeroBoard or ShowRecordBoard is visible.
 */
#include "results/RecordWindows.h"

#include "ResultsFixture.h"
#include "results/HandRecordFile.h"
#include "results/HeroWindow.h"
#include "results/InformationWindow.h"
#include "tests/common/TestWait.h"

#include <QTest>

using namespace tolvane::results;

namespace
{

void ClickLine(platform::ListBoxControl* list, int line)
{
    const QRect r = list->visualRect(list->model()->index(line, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

} // namespace

// After scrolling grade list 2 to row 20 and clicking row 25, every other list selects row 25 at
// the same top row.
TEST_F(ResultsTable, HeroListsFollowTheClickedList)
{
    for (int n = 1; n <= 40; ++n)
        f->Results.Hero->Num->AddItem(QString::number(n).leftJustified(12));
    for (platform::ListBoxControl* g : f->Results.Hero->Grade)
        for (int n = 1; n <= 40; ++n)
            g->AddItem(QString::number(n * 10));
    ShowHeroBoard(f->Results, f->Window);
    ASSERT_TRUE(WaitFor([&] { return f->Results.Hero->isVisible(); }));

    platform::ListBoxControl* g2 = f->Results.Hero->Grade(2);
    g2->SetTopIndex(20);
    ClickLine(g2, 25);
    ASSERT_EQ(g2->ListIndex(), 25);
    for (platform::ListBoxControl* other : {f->Results.Hero->Num, f->Results.Hero->Grade(0),
                                            f->Results.Hero->Grade(1), f->Results.Hero->Grade(3)}) {
        EXPECT_EQ(other->ListIndex(), 25) << qPrintable(other->objectName());
        EXPECT_EQ(other->TopIndex(), g2->TopIndex()) << qPrintable(other->objectName());
    }

    // Clicking the hand-number list drives all four grade lists the same way.
    f->Results.Hero->Num->SetTopIndex(0);
    ClickLine(f->Results.Hero->Num, 3);
    for (platform::ListBoxControl* g : f->Results.Hero->Grade) {
        EXPECT_EQ(g->ListIndex(), 3);
        EXPECT_EQ(g->TopIndex(), f->Results.Hero->Num->TopIndex());
    }
}

// Saves hands 1 to 3 with one line per page and adds a number row for each, then clears the board
// so that only a load can fill it.
TEST_F(ResultsTable, DoubleClickingAHandShowsItsPage)
{
    for (int hand = 1; hand <= 3; ++hand) {
        for (int i = 0; i < 8; ++i) {
            f->Results.Score->State(i)->Clear();
            f->Results.Score->State(i)->AddItem(QString("hand %1 list %2").arg(hand).arg(i));
        }
        SaveHandRecord(f->Results, hand);
        f->Results.Hero->Num->AddItem(QString::number(hand).leftJustified(12));
    }
    for (int i = 0; i < 8; ++i)
        f->Results.Score->State(i)->Clear();
    ShowHeroBoard(f->Results, f->Window);
    ASSERT_TRUE(WaitFor([&] { return f->Results.Hero->isVisible(); }));

    platform::ListBoxControl* num = f->Results.Hero->Num;
    // The third row is hand 3.
    const QRect third = num->visualRect(num->model()->index(2, 0));
    QTest::mouseClick(num->viewport(), Qt::LeftButton, {}, third.center());
    QTest::mouseDClick(num->viewport(), Qt::LeftButton, {}, third.center());
    // The double click loads hand 3 and shows the board, so page 5 reads hand 3's line.
    ASSERT_TRUE(WaitFor([&] { return f->Results.Score->isVisible(); }));
    EXPECT_EQ(Lines(f->Results.Score->State(5)), QStringList{"hand 3 list 5"});

    // Nothing selected: hand 0 is asked for, nothing loads, the board only shows.
    f->Results.Score->hide();
    f->Results.Score->State(5)->Clear();
    num->SetListIndex(-1);
    emit num->DblClick();
    EXPECT_TRUE(f->Results.Score->isVisible());
    EXPECT_EQ(f->Results.Score->State(5)->ListCount(), 0);
}

TEST_F(ResultsTable, ButtonRowTogglesTheBoards)
{
    for (int i = 0; i < 8; ++i)
        f->Results.Score->State(i)->AddItem(QString("page %1").arg(i));
    // Hand 1 is saved and counted as played. Page 3 is then cleared, so refilling it proves that
    // the button loaded hand 1.
    SaveHandRecord(f->Results, 1);
    f->Window.Table.HandsPlayed = 1;
    f->Results.Score->State(3)->Clear();

    emit f->Window.AnNiu(5)->Click();
    EXPECT_TRUE(f->Results.Score->isVisible());
    EXPECT_EQ(Lines(f->Results.Score->State(3)), QStringList{"page 3"});
    emit f->Window.AnNiu(5)->Click();
    EXPECT_FALSE(f->Results.Score->isVisible());

    // Button 6 toggles the hero board the same way.
    emit f->Window.AnNiu(6)->Click();
    EXPECT_TRUE(f->Results.Hero->isVisible());
    emit f->Window.AnNiu(6)->Click();
    EXPECT_FALSE(f->Results.Hero->isVisible());

    // Either close button hides its board.
    ShowRecordBoard(f->Results, f->Window);
    // Close button 1 on the record board and close button 0 on the hero board.
    emit f->Results.Score->Image1(1)->Click();
    EXPECT_FALSE(f->Results.Score->isVisible());
    ShowHeroBoard(f->Results, f->Window);
    emit f->Results.Hero->Image1(0)->Click();
    EXPECT_FALSE(f->Results.Hero->isVisible());
    // Not NT 5: fully opaque.
    EXPECT_DOUBLE_EQ(f->Results.Score->windowOpacity(), 1.0);
}

TEST_F(ResultsTable, AvatarHoverShowsTheProfile)
{
    SeatProfile& who = f->Window.Table.Profiles[2];
    // The nickname holds markup that must show as typed. Sex 0 shows as 女.
    who.Nickname = "<b>丙</b>";
    who.Sex = 0;
    who.Region = "天津";
    who.ScorePoints = 1234;
    who.Credit = 99;
    who.Logins = 7;
    who.Drops = 1;
    who.Wins = 5;
    who.Losses = 2;
    f->Window.move(100, 50);

    // An avatar whose nickname is empty shows no profile.
    f->Window.Table.Profiles[3].Nickname.clear();
    emit f->Window.Tou(3)->MouseMove(Qt::NoButton, {}, {});
    EXPECT_FALSE(f->Results.Information->isVisible());

    emit f->Window.Tou(2)->MouseMove(Qt::NoButton, {}, {});
    ASSERT_TRUE(f->Results.Information->isVisible());
    // The nine captions follow the profile's order: nickname, sex, region, score points, credit,
    // logins, drops, wins, losses.
    const QStringList expected = {"<b>丙</b>", "女", "天津", "1234", "99", "7", "1", "5", "2"};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(f->Results.Information->Inf(i)->Caption(), expected[i]) << i;
    EXPECT_EQ(f->Results.Information->Inf(0)->textFormat(), Qt::PlainText);
    // From the window at 100,50, the profile opens a third of the width to the right and 0.11 of
    // the height down, rounded.
    EXPECT_EQ(
        f->Results.Information->pos(),
        QPoint(100 + f->Window.width() / 3, 50 + int(std::lround(0.11 * f->Window.height()))));

    // Showing already: another avatar does not replace it.
    emit f->Window.Tou(1)->MouseMove(Qt::NoButton, {}, {});
    EXPECT_EQ(f->Results.Information->Inf(0)->Caption(), "<b>丙</b>");
}

// After 40 hands the hero board opens scrolled away from row 0 so the latest hands are in view.
// Every grade list keeps the same top row, so each amount stays beside its hand.
TEST_F(ResultsTable, HeroOpenedAfterManyHandsKeepsAmountsBesideTheirHands)
{
    for (int hand = 1; hand <= 40; ++hand) {
        f->Results.Hero->Num->AddItem(QString::number(hand).leftJustified(12));
        for (platform::ListBoxControl* g : f->Results.Hero->Grade)
            g->AddItem(QString::number(hand * 10));
    }
    ShowHeroBoard(f->Results, f->Window);
    ASSERT_TRUE(WaitFor([&] { return f->Results.Hero->isVisible(); }));
    const int top = f->Results.Hero->Num->TopIndex();
    EXPECT_GT(top, 0) << "the last hands in view";
    for (platform::ListBoxControl* g : f->Results.Hero->Grade)
        EXPECT_EQ(g->TopIndex(), top);
}
