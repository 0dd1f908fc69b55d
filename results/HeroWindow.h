// Hero: one line per finished hand for every position, and the running totals.
#pragma once

#include "results/Namespace.h"
#include "platform/ControlArray.h"
#include "platform/ImageControl.h"
#include "platform/LabelControl.h"
#include "platform/ListBoxControl.h"

#include <QWidget>

namespace tolvane::results
{

class HeroWindow : public QWidget
{
    Q_OBJECT
public:
    // Tall enough for eighteen hands; a small table's place for it may allow less.
    static constexpr int NaturalHeight = 446;

    explicit HeroWindow(QWidget* owner);

    platform::ListBoxControl* Num;                           // hand numbers
    platform::ControlArray<platform::ListBoxControl> Grade;  // final amount per position
    platform::ControlArray<platform::LabelControl> sunScore; // running totals
    platform::ControlArray<platform::LabelControl> ID;
    platform::ControlArray<platform::ImageControl> Tou;
    platform::ControlArray<platform::ImageControl> Image1; // close buttons
    platform::LabelControl* Replay;                        // 回放: the chosen hand played back
    platform::LabelControl* NumCaption;                    // 局 数
    platform::LabelControl* TotalCaption;                  // 输赢总分：

    // The lists stay one table: a click on one puts its selection and scroll on the others.
    void FollowNum();
    void FollowGrade(int p);

signals:
    // A hand was double-clicked in any list; index is the selected line, -1 for none.
    void HandChosen(int index);
    // 回放 was clicked with that line selected (-1 for none).
    void ReplayChosen(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceControls();
};

} // namespace tolvane::results
