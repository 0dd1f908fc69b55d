/*
 * Builds the frameless tool window that holds two stacked phrase lists under a title bar with a
 * close label, and keeps both lists sized to the window.
 */
#include "chat/Namespace.h"
#include "chat/PhraseWindow.h"

#include "table/SideWindowLook.h"
#include "table/SideWindowTitle.h"

namespace tolvane::chat
{

PhraseWindow::PhraseWindow(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("huifu"));
    setWindowTitle(QStringLiteral("短语"));
    List1 = new platform::ListBoxControl(this);
    List1->setObjectName(QStringLiteral("List1"));
    List2 = new platform::ListBoxControl(this);
    List2->setObjectName(QStringLiteral("List2"));
    List2->setToolTip(QStringLiteral("双击后发送你想说的话"));
    // Only one list shows at a time; the text list is the one visible at first.
    List2->hide();
    Label1 = MakeTitleClose(this, QStringLiteral("Label1"));
    DressSideWindow(this, QColor(0xfc, 0xf4, 0xde), Label1);
    resize(240, 200);
    PlaceControls();
}

void PhraseWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceControls();
}

void PhraseWindow::PlaceControls()
{
    constexpr int title = SideWindowTitle::Height;
    // Both lists take the same place, so switching lists only means showing one and hiding the
    // other.
    for (platform::ListBoxControl* list : {List1, List2})
        list->setGeometry(4, title + 2, width() - 8, height() - title - 6);
}

} // namespace tolvane::chat
