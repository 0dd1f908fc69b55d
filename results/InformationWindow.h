// Information: one player's profile, shown while the mouse rests on an avatar.
#pragma once

#include "results/Namespace.h"
#include "platform/ControlArray.h"
#include "platform/LabelControl.h"

#include <QWidget>

namespace tolvane::results
{

class InformationWindow : public QWidget
{
    Q_OBJECT
public:
    explicit InformationWindow(QWidget* owner);

    // Values beside the captions 玩家昵称, 性别, 所在地, 积分, 信用度, 登录次数, 掉线次数,
    // 胜场次数, 败场次数.
    platform::ControlArray<platform::LabelControl> Inf;
};

} // namespace tolvane::results
