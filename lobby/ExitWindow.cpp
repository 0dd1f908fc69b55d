/*
 * Builds the exit confirmation at fixed geometry: two captions, then leave and stay picture
 * buttons that take focus by Tab and carry accessible names. Their pictures come from
 * LoadExitWindowPictures. Each show gives the focus to stay, and keys are turned into the buttons'
 * Click signals, so the keyboard reaches the same handlers as the mouse.
 */
#include "lobby/Namespace.h"
#include "lobby/ExitWindow.h"

#include <QKeyEvent>

namespace tolvane::lobby
{

// Qt::Dialog makes this a separate top-level window owned by owner, not a child drawn inside it.
ExitWindow::ExitWindow(QWidget* owner) : QWidget(owner, Qt::Dialog)
{
    setObjectName(QStringLiteral("frmExit"));
    setWindowTitle(QStringLiteral("退出"));
    resize(260, 130);
    Label1 = new platform::LabelControl(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->SetCaption(QStringLiteral("您真的要退出吗？"));
    Label1->setGeometry(20, 15, 220, 20);
    Label2 = new platform::LabelControl(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->SetCaption(QStringLiteral("游戏正在进行，逃跑会扣分！"));
    Label2->setGeometry(20, 45, 220, 20);
    pbCloseMe = new platform::ImageControl(this);
    pbCloseMe->setObjectName(QStringLiteral("pbCloseMe"));
    pbCloseMe->SetStretch(true);
    pbCloseMe->setGeometry(50, 85, 65, 30);
    pbCancel = new platform::ImageControl(this);
    pbCancel->setObjectName(QStringLiteral("pbCancel"));
    pbCancel->SetStretch(true);
    pbCancel->setGeometry(145, 85, 65, 30);
    for (platform::ImageControl* button : {pbCloseMe, pbCancel}) {
        button->setFocusPolicy(Qt::TabFocus);
        button->setAccessibleName(button == pbCloseMe ? QStringLiteral("退出")
                                                      : QStringLiteral("取消"));
    }
}

void ExitWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The focus goes to stay on every opening, so a stray Enter does not leave the table.
    pbCancel->setFocus(Qt::OtherFocusReason);
}

void ExitWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        emit pbCancel->Click();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Any focus other than leave, including none, presses stay.
        emit(focusWidget() == pbCloseMe ? pbCloseMe : pbCancel)->Click();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace tolvane::lobby
