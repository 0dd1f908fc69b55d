#include "results/HeroWindow.h"

#include "table/PictureTables.h"

namespace
{

void Follow(const platform::ListBoxControl& from, platform::ListBoxControl& to)
{
    to.SetListIndex(from.ListIndex());
    to.SetTopIndex(from.TopIndex());
}

} // namespace

HeroWindow::HeroWindow(QWidget* owner) : QWidget(owner, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Hero"));
    setWindowTitle(QStringLiteral("英雄榜"));
    resize(600, 420);
    auto* numCaption = new platform::LabelControl(this);
    numCaption->setObjectName(QStringLiteral("NumCaption"));
    numCaption->SetCaption(QStringLiteral("局 数"));
    numCaption->setGeometry(10, 58, 60, 20);
    auto* totalCaption = new platform::LabelControl(this);
    totalCaption->setObjectName(QStringLiteral("TotalCaption"));
    totalCaption->SetCaption(QStringLiteral("输赢总分："));
    totalCaption->setGeometry(4, 385, 74, 20);
    Num = new platform::ListBoxControl(this);
    Num->setObjectName(QStringLiteral("Num"));
    Num->setGeometry(10, 80, 60, 300);
    Grade.Create(this, QStringLiteral("Grade"), 4);
    sunScore.Create(this, QStringLiteral("sunScore"), 4);
    ID.Create(this, QStringLiteral("ID"), 4);
    Tou.Create(this, QStringLiteral("Tou"), 4);
    Image1.Create(this, QStringLiteral("Image1"), 2);
    for (int p = 0; p < 4; ++p) {
        const int left = 80 + 128 * p;
        Tou(p)->setGeometry(left, 10, 40, 40);
        Tou(p)->SetStretch(true);
        Tou(p)->show();
        ID(p)->setGeometry(left + 45, 20, 80, 20);
        ID(p)->SetCaption(QStringLiteral("玩家%1").arg(p));
        ID(p)->show();
        Grade(p)->setGeometry(left, 80, 120, 300);
        Grade(p)->show();
        sunScore(p)->setGeometry(left, 385, 120, 20);
        sunScore(p)->show();
    }
    Image1(0)->setGeometry(575, 5, 20, 20);
    Image1(0)->SetStretch(true);
    Image1(0)->SetPicture(LoadDesignPicture(QStringLiteral("close_normal")));
    Image1(0)->show();
    Image1(1)->setGeometry(526, 388, 64, 26);
    Image1(1)->SetStretch(true);
    Image1(1)->show();
    for (platform::ImageControl* close : Image1)
        connect(close, &platform::ImageControl::Click, this, &QWidget::hide);
    Replay = new platform::LabelControl(this);
    Replay->setObjectName(QStringLiteral("Replay"));
    Replay->SetCaption(QStringLiteral("回放所选一局"));
    Replay->setGeometry(400, 392, 110, 20);
    Replay->setCursor(Qt::PointingHandCursor);
    connect(Replay, &platform::LabelControl::Click, this,
            [this] { emit ReplayChosen(Num->ListIndex()); });

    connect(Num, &platform::ListBoxControl::Click, this, &HeroWindow::FollowNum);
    connect(Num, &platform::ListBoxControl::DblClick, this,
            [this] { emit HandChosen(Num->ListIndex()); });
    for (int p = 0; p < 4; ++p) {
        platform::ListBoxControl* g = Grade(p);
        connect(g, &platform::ListBoxControl::Click, this, [this, p] { FollowGrade(p); });
        connect(g, &platform::ListBoxControl::DblClick, this,
                [this, g] { emit HandChosen(g->ListIndex()); });
    }
}

void HeroWindow::FollowNum()
{
    for (platform::ListBoxControl* g : Grade)
        Follow(*Num, *g);
}

void HeroWindow::FollowGrade(int p)
{
    const platform::ListBoxControl* from = Grade(p);
    if (!from)
        return;
    Follow(*from, *Num);
    for (platform::ListBoxControl* g : Grade)
        if (g != from)
            Follow(*from, *g);
}
