#include "chat/TalkWindow.h"

TalkWindow::TalkWindow(QWidget* owner) : QWidget(owner, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Talk"));
    setWindowTitle(QStringLiteral("聊天"));
    resize(320, 200);
    Text1 = new platform::ListBoxControl(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(5, 20, 310, 175);
    Label1 = new platform::LabelControl(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(295, 2, 20, 16);
    Label1->SetCaption(QStringLiteral("×"));
}
