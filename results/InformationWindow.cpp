/*
 * Builds the player information window: nine captions at x=12 and the nine Inf value labels at
 * x=90, row i at y=10+26*i, so the last row ends at 10+208+22=240, inside the 250-pixel height.
 * The values are filled in elsewhere, in caption order.
 */
#include "results/Namespace.h"
#include "results/InformationWindow.h"

namespace tolvane::results
{

InformationWindow::InformationWindow(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Information"));
    setWindowTitle(QStringLiteral("玩家信息"));
    resize(230, 250);
    static const char* const captions[] = {"玩家昵称", "性    别", "所 在 地",
                                           "积    分", "信 用 度", "登录次数",
                                           "掉线次数", "胜场次数", "败场次数"};
    Inf.Create(this, QStringLiteral("Inf"), 9);
    for (int i = 0; i < 9; ++i) {
        auto* caption = new platform::LabelControl(this);
        caption->setObjectName(QStringLiteral("InfCaption_%1").arg(i));
        caption->SetCaption(QString::fromUtf8(captions[i]));
        caption->setGeometry(12, 10 + 26 * i, 70, 22);
        Inf(i)->move(90, 10 + 26 * i);
        Inf(i)->show();
    }
}

} // namespace tolvane::results
