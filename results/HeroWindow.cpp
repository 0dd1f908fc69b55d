/*
 * Builds the hero board as a frameless tool window: a column of hand numbers (Num) beside four
 * per-position lists (Grade), each with an avatar, a name and a running-total label, plus two
 * close images and a replay label. The constructor creates the controls, wires their clicks to the
 * follow methods and the two signals, and lays them out through PlaceControls, which resizeEvent
 * runs again so the lists stretch with the window. A click on any list puts its selection and
 * scroll on all the others, so one row stays one hand across every column.
 */
#include "results/Namespace.h"
#include "results/HeroWindow.h"

#include "table/PictureTables.h"
#include "table/SideWindowLook.h"
#include "table/SideWindowTitle.h"

#include <algorithm>

namespace tolvane::results
{

namespace
{

// Both the selected line and the top visible line are copied: with the selection alone, the lists
// could scroll apart and an amount would stand beside another hand's number.
void Follow(const platform::ListBoxControl& from, platform::ListBoxControl& to)
{
    to.SetListIndex(from.ListIndex());
    to.SetTopIndex(from.TopIndex());
}

} // namespace

HeroWindow::HeroWindow(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Hero"));
    setWindowTitle(QStringLiteral("历史战绩")); // opened by 历史
    NumCaption = new platform::LabelControl(this);
    NumCaption->setObjectName(QStringLiteral("NumCaption"));
    NumCaption->SetCaption(QStringLiteral("局 数"));
    TotalCaption = new platform::LabelControl(this);
    TotalCaption->setObjectName(QStringLiteral("TotalCaption"));
    TotalCaption->SetCaption(QStringLiteral("输赢总分："));
    Num = new platform::ListBoxControl(this);
    Num->setObjectName(QStringLiteral("Num"));
    // Four controls per array, one per position (0..3 in the loop below); Image1 has two, the
    // title-bar close and the bottom close.
    Grade.Create(this, QStringLiteral("Grade"), 4);
    sunScore.Create(this, QStringLiteral("sunScore"), 4);
    ID.Create(this, QStringLiteral("ID"), 4);
    Tou.Create(this, QStringLiteral("Tou"), 4);
    Image1.Create(this, QStringLiteral("Image1"), 2);
    for (int p = 0; p < 4; ++p) {
        Tou(p)->SetStretch(true);
        Tou(p)->show();
        ID(p)->SetCaption(QStringLiteral("玩家%1").arg(p));
        ID(p)->show();
        Grade(p)->show();
        sunScore(p)->show();
    }
    Image1(0)->setGeometry(0, 1, 20, 20); // the title bar keeps it at its right end
    Image1(0)->SetStretch(true);
    Image1(0)->SetPicture(LoadDesignPicture(QStringLiteral("close_normal")));
    Image1(0)->show();
    Image1(1)->SetStretch(true);
    Image1(1)->show();
    // Both close images only hide the window, so the lists and totals are still there at the next
    // opening.
    for (platform::ImageControl* close : Image1)
        connect(close, &platform::ImageControl::Click, this, &QWidget::hide);
    Replay = new platform::LabelControl(this);
    Replay->setObjectName(QStringLiteral("Replay"));
    Replay->SetCaption(QStringLiteral("回放所选一局"));
    Replay->setCursor(Qt::PointingHandCursor);
    // Num's selection is sent even after a click in a Grade list, because FollowGrade has already
    // put the same line on Num.
    connect(Replay, &platform::LabelControl::Click, this,
            [this] { emit ReplayChosen(Num->ListIndex()); });
    DressSideWindow(this, QColor(0xfc, 0xf4, 0xde), Image1(0));
    // Width 600 holds Num at x=10 and four 128-wide columns from x=80, the last ending at
    // 80+384+120=584.
    resize(600, NaturalHeight);
    PlaceControls();

    connect(Num, &platform::ListBoxControl::Click, this, &HeroWindow::FollowNum);
    connect(Num, &platform::ListBoxControl::DblClick, this,
            [this] { emit HandChosen(Num->ListIndex()); });
    for (int p = 0; p < 4; ++p) {
        platform::ListBoxControl* g = Grade(p);
        // p is captured by value so that each lambda follows its own list.
        connect(g, &platform::ListBoxControl::Click, this, [this, p] { FollowGrade(p); });
        connect(g, &platform::ListBoxControl::DblClick, this,
                [this, g] { emit HandChosen(g->ListIndex()); });
    }
}

void HeroWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceControls();
}

// Avatars and names under the title, the lists taking what height is left above the totals,
// and 回放所选一局 and 关闭 on a row of their own under those, clear of the last seats' totals.
void HeroWindow::PlaceControls()
{
    const int top = SideWindowTitle::Height;
    const int bottom = height();
    const int totalsTop = bottom - 60;
    const int listTop = top + 72;
    // With the natural height 446: totalsTop = 386 and listHeight = 386-4-(title height+72); when
    // HistoryPlaceHeight gives a shorter window, the floor of 40 keeps the lists from vanishing.
    const int listHeight = std::max(40, totalsTop - 4 - listTop);
    NumCaption->setGeometry(10, top + 50, 60, 20);
    Num->setGeometry(10, listTop, 60, listHeight);
    TotalCaption->setGeometry(4, totalsTop, 74, 20);
    for (int p = 0; p < 4; ++p) {
        // Columns 128 apart: positions 0..3 start at x=80, 208, 336 and 464.
        const int left = 80 + 128 * p;
        Tou(p)->setGeometry(left, top + 6, 40, 40);
        ID(p)->setGeometry(left + 45, top + 16, 80, 20);
        Grade(p)->setGeometry(left, listTop, 120, listHeight);
        sunScore(p)->setGeometry(left, totalsTop, 120, 20);
    }
    // The bottom row starts at bottom-32, below the totals labels, which end at bottom-40.
    Image1(1)->setGeometry(width() - 74, bottom - 32, 64, 26);
    Replay->setGeometry(width() - 200, bottom - 28, 110, 20);
}

void HeroWindow::FollowNum()
{
    for (platform::ListBoxControl* g : Grade)
        Follow(*Num, *g);
}

void HeroWindow::FollowGrade(int p)
{
    const platform::ListBoxControl* from = Grade(p);
    // Returns when Grade(p) yields no control.
    if (!from)
        return;
    // Num follows first, then every other Grade list; the source list itself is skipped.
    Follow(*from, *Num);
    for (platform::ListBoxControl* g : Grade)
        if (g != from)
            Follow(*from, *g);
}

} // namespace tolvane::results
