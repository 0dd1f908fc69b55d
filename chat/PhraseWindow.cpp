#include "chat/PhraseWindow.h"

PhraseWindow::PhraseWindow(QWidget* owner) : QWidget(owner, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("huifu"));
    resize(240, 200);
    List1 = new platform::ListBoxControl(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(0, 18, 240, 182);
    List2 = new platform::ListBoxControl(this);
    List2->setObjectName(QStringLiteral("List2"));
    List2->setGeometry(0, 18, 240, 182);
    List2->setToolTip(QStringLiteral("双击后发送你想说的话"));
    List2->hide();
    Label1 = new platform::LabelControl(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(220, 1, 18, 16);
    Label1->SetCaption(QStringLiteral("×"));
}
