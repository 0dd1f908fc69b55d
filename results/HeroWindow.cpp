#include "results/HeroWindow.h"

HeroWindow::HeroWindow(QWidget* owner) : QWidget(owner, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Hero"));
    setWindowTitle(QStringLiteral("英雄榜"));
    resize(600, 420);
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
    Image1(0)->show();
    Image1(1)->setGeometry(550, 395, 40, 20);
    Image1(1)->show();
}
