/*
 * Sets the application's cursor flash time to 0 after restMs of no input, so the caret stops
 * blinking, and restores the desktop period on a key press, a click, focus-in or window
 * activation. One application-wide event filter restarts a single-shot timer.
 */
#include "platform/CaretBlink.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

namespace platform
{

CaretBlink::CaretBlink(int restMs, QObject* parent)
    : QObject(parent), flashMs_(QGuiApplication::styleHints()->cursorFlashTime())
{
    rest_.setSingleShot(true);
    rest_.setInterval(restMs);
    connect(&rest_, &QTimer::timeout, this, &CaretBlink::Rest);
    QCoreApplication::instance()->installEventFilter(this);
    rest_.start();
}

CaretBlink::~CaretBlink()
{
    QCoreApplication::instance()->removeEventFilter(this);
    // Restores blinking, so the caret does not stay lit after this object is gone.
    QGuiApplication::styleHints()->setCursorFlashTime(flashMs_);
}

bool CaretBlink::Blinking() const
{
    return QGuiApplication::styleHints()->cursorFlashTime() == flashMs_;
}

bool CaretBlink::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::FocusIn:
    case QEvent::WindowActivate:
        if (!Blinking())
            QGuiApplication::styleHints()->setCursorFlashTime(flashMs_);
        rest_.start();
        break;
    default:
        break;
    }
    // Events are only observed, never consumed.
    return QObject::eventFilter(watched, event);
}

void CaretBlink::Rest()
{
    QGuiApplication::styleHints()->setCursorFlashTime(0);
}

} // namespace platform
