/*
 * Builds the frameless chat history tool window, a list under a title bar with a close label, and
 * keeps the list filling the window on every resize.
 */
#include "chat/Namespace.h"
#include "chat/TalkWindow.h"

#include "table/SideWindowLook.h"
#include "table/SideWindowTitle.h"

namespace tolvane::chat
{

TalkWindow::TalkWindow(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Talk"));
    setWindowTitle(QStringLiteral("聊天"));
    Text1 = new platform::ListBoxControl(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Label1 = MakeTitleClose(this, QStringLiteral("Label1"));
    DressSideWindow(this, QColor(0xfc, 0xf4, 0xde), Label1);
    resize(320, 200);
    PlaceControls();
}

void TalkWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceControls();
}

void TalkWindow::PlaceControls()
{
    constexpr int title = SideWindowTitle::Height;
    // Margins of 5 at the sides and 3 below the title make the list 10 narrower than the window
    // and title + 8 shorter.
    Text1->setGeometry(5, title + 3, width() - 10, height() - title - 8);
}

} // namespace tolvane::chat
