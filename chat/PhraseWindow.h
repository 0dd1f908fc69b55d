// huifu: the quick phrases (List1, text, from "chat.txt") and voice phrases (List2).
#pragma once

#include "chat/Namespace.h"
#include "platform/LabelControl.h"
#include "platform/ListBoxControl.h"

#include <QWidget>

namespace tolvane::chat
{

class PhraseWindow : public QWidget
{
    Q_OBJECT
public:
    explicit PhraseWindow(QWidget* owner);

    platform::ListBoxControl* List1; // text phrases
    platform::ListBoxControl* List2; // voice phrases; each item's data is its phrase number
    platform::LabelControl* Label1;  // close

protected:
    // The lists fill the window under the title at any width its place allows.
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceControls();
};

} // namespace tolvane::chat
