#include "chat/PhraseWindow.h"

PhraseWindow::PhraseWindow(QWidget* owner) : QWidget(owner, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("huifu"));
    resize(240, 200);
    List1 = new platform::ListBoxControl(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(0, 0, 240, 200);
    List2 = new platform::ListBoxControl(this);
    List2->setObjectName(QStringLiteral("List2"));
    List2->setGeometry(0, 0, 240, 200);
    List2->hide();
}
