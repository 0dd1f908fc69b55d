#include "results/ScoreWindow.h"

#include "table/PictureTables.h"

#include <QMouseEvent>
#include <QWindow>

ScoreWindow::ScoreWindow(QWidget* owner) : QWidget(owner, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Score"));
    setWindowTitle(QStringLiteral("战绩板"));
    resize(640, 420);
    State.Create(this, QStringLiteral("State"), 8);
    ID.Create(this, QStringLiteral("ID"), 4);
    Tou.Create(this, QStringLiteral("Tou"), 4);
    Image1.Create(this, QStringLiteral("Image1"), 2);
    for (int p = 0; p < 4; ++p) {
        Tou(p)->setGeometry(20 + 155 * p, 10, 50, 50);
        Tou(p)->SetStretch(true);
        Tou(p)->show();
        ID(p)->setGeometry(75 + 155 * p, 25, 90, 20);
        ID(p)->SetCaption(QStringLiteral("玩家%1").arg(p));
        ID(p)->show();
        State(p)->setGeometry(20 + 155 * p, 70, 145, 270);
        State(p)->show();
        State(p + 4)->setGeometry(20 + 155 * p, 345, 145, 40);
        State(p + 4)->show();
    }
    Image1(0)->setGeometry(610, 5, 20, 20);
    Image1(0)->SetStretch(true);
    Image1(0)->SetPicture(LoadDesignPicture(QStringLiteral("close_normal")));
    Image1(0)->show();
    Image1(1)->setGeometry(566, 388, 64, 26);
    Image1(1)->SetStretch(true);
    Image1(1)->show();
    for (platform::ImageControl* close : Image1)
        connect(close, &platform::ImageControl::Click, this, &QWidget::hide);
}

void ScoreWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && windowHandle())
        windowHandle()->startSystemMove();
    QWidget::mousePressEvent(event);
}
