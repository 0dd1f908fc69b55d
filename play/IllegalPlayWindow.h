// ChuPai: the "出牌非法" notice. One window, shown or hidden, never stacked.
#pragma once

#include "platform/LabelControl.h"

#include <QWidget>

class IllegalPlayWindow : public QWidget
{
    Q_OBJECT
public:
    explicit IllegalPlayWindow(QWidget* owner);

    // Shows the notice topmost, centred over the owner, and raises it.
    void ShowNotice();

    platform::LabelControl* Label1; // click: hide
    platform::LabelControl* Label2; // "不符合规则！"
};
