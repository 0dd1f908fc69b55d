#include "lobby/Namespace.h"
#include "lobby/ExitWindow.h"

namespace tolvane::lobby
{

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
}

} // namespace tolvane::lobby
