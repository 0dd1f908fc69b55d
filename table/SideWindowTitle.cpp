#include "table/SideWindowTitle.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWindow>

SideWindowTitle::SideWindowTitle(QWidget* window) : QLabel(window)
{
    setObjectName(QStringLiteral("Title"));
    setTextFormat(Qt::PlainText);
    setText(window->windowTitle());
    setAlignment(Qt::AlignCenter);
    setGeometry(0, 0, window->width(), Height);
    window->installEventFilter(this);
}

bool SideWindowTitle::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent()) {
        if (event->type() == QEvent::Resize)
            setGeometry(0, 0, parentWidget()->width(), Height);
        else if (event->type() == QEvent::WindowTitleChange)
            setText(parentWidget()->windowTitle());
    }
    return false;
}

void SideWindowTitle::mousePressEvent(QMouseEvent* event)
{
    QWindow* handle = window()->windowHandle();
    if (event->button() == Qt::LeftButton && handle != nullptr && handle->startSystemMove())
        event->accept();
    else
        QLabel::mousePressEvent(event);
}
