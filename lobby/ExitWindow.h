// frmExit: the exit confirmation. By keyboard: Tab moves between leave and stay (stay has the
// focus when it opens), Enter or Space presses the one with the focus, Esc stays.
#pragma once

#include "lobby/Namespace.h"
#include "platform/ImageControl.h"
#include "platform/LabelControl.h"

#include <QWidget>

namespace tolvane::lobby
{

class ExitWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ExitWindow(QWidget* owner);

    platform::LabelControl* Label1;    // "您真的要退出吗？"
    platform::LabelControl* Label2;    // "游戏正在进行，逃跑会扣分！"
    platform::ImageControl* pbCloseMe; // leave
    platform::ImageControl* pbCancel;  // stay

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace tolvane::lobby
