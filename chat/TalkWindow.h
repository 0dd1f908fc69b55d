// Talk: the chat history window.
#pragma once

#include "chat/Namespace.h"
#include "platform/LabelControl.h"
#include "platform/ListBoxControl.h"

#include <QWidget>

namespace tolvane::chat
{

class TalkWindow : public QWidget
{
    Q_OBJECT
public:
    explicit TalkWindow(QWidget* owner);

    platform::ListBoxControl* Text1; // the history
    platform::LabelControl* Label1;  // close

protected:
    // The history fills the window under the title at any width its place allows.
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceControls();
};

} // namespace tolvane::chat
