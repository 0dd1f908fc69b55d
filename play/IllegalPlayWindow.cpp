#include "play/IllegalPlayWindow.h"

#include "platform/WindowOps.h"

IllegalPlayWindow::IllegalPlayWindow(QWidget* owner) : QWidget(owner, Qt::Window | Qt::Tool)
{
    setObjectName(QStringLiteral("ChuPai"));
    setWindowTitle(QStringLiteral("出牌非法"));
    resize(200, 100);
    Label2 = new platform::LabelControl(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->SetCaption(QStringLiteral("不符合规则！"));
    Label2->setGeometry(20, 20, 160, 20);
    Label1 = new platform::LabelControl(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->SetCaption(QStringLiteral("确定"));
    Label1->setGeometry(80, 60, 40, 20);
    connect(Label1, &platform::LabelControl::Click, this, &QWidget::hide);
}

void IllegalPlayWindow::ShowNotice()
{
    if (isHidden()) {
        platform::SetTopmost(this, true);
        platform::CenterOver(this, parentWidget());
    }
    show();
    raise();
}
