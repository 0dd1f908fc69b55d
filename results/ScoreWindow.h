// Score: the record board with the result page of one hand.
#pragma once

#include "results/Namespace.h"
#include "platform/ControlArray.h"
#include "platform/ImageControl.h"
#include "platform/LabelControl.h"
#include "platform/ListBoxControl.h"

#include <QWidget>

namespace tolvane::results
{

class ScoreWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ScoreWindow(QWidget* owner);

    // State(p): result lines of position p; State(p + 4): its final-amount line.
    platform::ControlArray<platform::ListBoxControl> State;
    platform::ControlArray<platform::LabelControl> ID;     // nicknames
    platform::ControlArray<platform::ImageControl> Tou;    // avatars
    platform::ControlArray<platform::ImageControl> Image1; // close buttons

protected:
    // The board has no title bar: a left press anywhere drags it.
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace tolvane::results
