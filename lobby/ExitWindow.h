// frmExit: the exit confirmation.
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
};

} // namespace tolvane::lobby
