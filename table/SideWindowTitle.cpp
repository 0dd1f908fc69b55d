/*
 * Acts as the title bar of a borderless window, as a label child of it. The constructor copies the
 * window's title, spans the top strip, and filters the window's own events, so that a resize
 * re-spans the bar and a title change re-reads the text. A left press hands the window move to the
 * window system.
 */
#include "table/Namespace.h"
#include "table/SideWindowTitle.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWindow>

namespace tolvane::table
{

SideWindowTitle::SideWindowTitle(QWidget* window, QWidget* close) : QLabel(window), close_(close)
{
    setObjectName(QStringLiteral("Title"));
    setTextFormat(Qt::PlainText);
    setText(window->windowTitle());
    setAlignment(Qt::AlignCenter);
    FollowWidth();
    window->installEventFilter(this);
}

void SideWindowTitle::FollowWidth()
{
    const int width = parentWidget()->width();
    setGeometry(0, 0, width, Height);
    if (close_ != nullptr) {
        // The close control keeps its own y and sits 22 pixels in from the right edge; raise()
        // keeps it above this label, which covers the same top strip.
        close_->move(width - 22, close_->y());
        close_->raise();
    }
}

bool SideWindowTitle::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent()) {
        if (event->type() == QEvent::Resize)
            FollowWidth();
        else if (event->type() == QEvent::WindowTitleChange)
            setText(parentWidget()->windowTitle());
    }
    // Returning false lets the window still handle its own resize and title events.
    return false;
}

void SideWindowTitle::mousePressEvent(QMouseEvent* event)
{
    QWindow* handle = window()->windowHandle();
    // startSystemMove can fail and return false; the press then goes to QLabel's normal handling
    // instead of being accepted.
    if (event->button() == Qt::LeftButton && handle != nullptr && handle->startSystemMove())
        event->accept();
    else
        QLabel::mousePressEvent(event);
}

} // namespace tolvane::table
