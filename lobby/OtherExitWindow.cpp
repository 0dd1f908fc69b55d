/*
 * Builds the frmOtherExit notice as its own dialog window owned by owner, laid out in fixed
 * pixels. A word-wrapped label runs across the top, with two stretched image buttons side by side
 * below it.
 */
#include "lobby/Namespace.h"
#include "lobby/OtherExitWindow.h"

namespace tolvane::lobby
{

OtherExitWindow::OtherExitWindow(QWidget* owner) : QWidget(owner, Qt::Dialog)
{
    setObjectName(QStringLiteral("frmOtherExit"));
    setWindowTitle(QStringLiteral("退出"));
    resize(300, 130);
    Label1 = new platform::LabelControl(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setGeometry(20, 15, 260, 50);
    imgOK = new platform::ImageControl(this);
    imgOK->setObjectName(QStringLiteral("imgOK"));
    imgOK->SetStretch(true);
    imgOK->setGeometry(60, 85, 70, 30);
    imgCancel = new platform::ImageControl(this);
    imgCancel->setObjectName(QStringLiteral("imgCancel"));
    imgCancel->SetStretch(true);
    imgCancel->setGeometry(170, 85, 70, 30);
}

} // namespace tolvane::lobby
