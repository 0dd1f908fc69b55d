/*
 * Wraps a plain-text label that reports mouse presses, releases, moves, clicks and double clicks
 * as signals carrying the button, modifiers and position, and sets its text colour and font size.
 */
#include "platform/LabelControl.h"

#include <QMouseEvent>

namespace platform
{

LabelControl::LabelControl(QWidget* parent) : QLabel(parent)
{
    // Markup in a caption shows literally, and with no text selection the clicks reach the
    // handlers below.
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    // Tracking makes MouseMove fire with no button held.
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

void LabelControl::SetForeColor(const QColor& color)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

void LabelControl::SetForeColorValue(unsigned int bgr)
{
    // The low byte is red: 0x00336699 gives red 0x99, green 0x66 and blue 0x33, and the top byte
    // is ignored.
    SetForeColor(QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)));
}

void LabelControl::SetFontSize(double points)
{
    // A zero or negative size leaves the font unchanged.
    if (points <= 0)
        return;
    QFont f = font();
    f.setPointSizeF(points);
    setFont(f);
}

void LabelControl::mousePressEvent(QMouseEvent* event)
{
    emit MouseDown(event->button(), event->modifiers(), event->position().toPoint());
}

void LabelControl::mouseReleaseEvent(QMouseEvent* event)
{
    // Click fires only for a left release inside the label, so dragging off before letting go
    // cancels it.
    const bool inside = rect().contains(event->position().toPoint());
    emit MouseUp(event->button(), event->modifiers(), event->position().toPoint());
    if (event->button() == Qt::LeftButton && inside)
        emit Click();
}

void LabelControl::mouseMoveEvent(QMouseEvent* event)
{
    emit MouseMove(event->buttons(), event->modifiers(), event->position().toPoint());
}

void LabelControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click sends DblClick and then MouseDown again, so the second press is reported like
    // the first.
    if (event->button() == Qt::LeftButton)
        emit DblClick();
    emit MouseDown(event->button(), event->modifiers(), event->position().toPoint());
}

} // namespace platform
