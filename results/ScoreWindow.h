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

    // Tall enough for a whole hand's column (eighteen lines) without scrolling.
    static constexpr int NaturalHeight = 470;
    // The board at most this tall (never below its bare frame); the result columns take what
    // height is left and scroll.
    void FitHeight(int height);

    // State(p): result lines of position p; State(p + 4): its final-amount line.
    platform::ControlArray<platform::ListBoxControl> State;
    platform::ControlArray<platform::LabelControl> ID;     // nicknames
    platform::ControlArray<platform::ImageControl> Tou;    // avatars
    platform::ControlArray<platform::ImageControl> Image1; // close buttons

protected:
    // The board has no title bar: a left press anywhere and a move drag it. A click alone does
    // not: a move the window manager began at a quick click followed the pointer until the next.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPoint pressedAt_{-1, -1};
};

} // namespace tolvane::results
