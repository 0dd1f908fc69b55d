#include "platform/ImageControl.h"

#include <QMouseEvent>
#include <QPainter>

namespace platform
{

ImageControl::ImageControl(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
}

void ImageControl::SetPicture(const QPixmap& picture)
{
    picture_ = picture;
    if (!stretch_ && !picture_.isNull())
        resize(picture_.deviceIndependentSize().toSize());
    update();
}

void ImageControl::ClearPicture()
{
    picture_ = QPixmap();
    update();
}

void ImageControl::SetStretch(bool stretch)
{
    stretch_ = stretch;
    if (!stretch_ && !picture_.isNull())
        resize(picture_.deviceIndependentSize().toSize());
    update();
}

void ImageControl::paintEvent(QPaintEvent*)
{
    if (picture_.isNull())
        return;
    QPainter painter(this);
    // A control that cannot be clicked now says so by its look.
    if (!isEnabled())
        painter.setOpacity(0.45);
    if (stretch_) {
        // A stretched picture (the avatars) is resampled, not repeated pixel by pixel, so that
        // it stays as crisp as the others at any scale.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(rect(), picture_);
    } else {
        painter.drawPixmap(0, 0, picture_);
    }
    // The keyboard's cursor: a frame that shows on the strip of a card the next one leaves free.
    if (hasFocus()) {
        painter.setPen(QPen(QColor(255, 200, 0), 3));
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
}

void ImageControl::focusInEvent(QFocusEvent*)
{
    update();
}

void ImageControl::focusOutEvent(QFocusEvent*)
{
    update();
}

void ImageControl::mousePressEvent(QMouseEvent* event)
{
    emit MouseDown(event->button(), event->modifiers(), event->position().toPoint());
}

void ImageControl::mouseReleaseEvent(QMouseEvent* event)
{
    const bool inside = rect().contains(event->position().toPoint());
    emit MouseUp(event->button(), event->modifiers(), event->position().toPoint());
    if (event->button() == Qt::LeftButton && inside)
        emit Click();
}

void ImageControl::mouseMoveEvent(QMouseEvent* event)
{
    emit MouseMove(event->buttons(), event->modifiers(), event->position().toPoint());
}

void ImageControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit DblClick();
    emit MouseDown(event->button(), event->modifiers(), event->position().toPoint());
}

void ImageControl::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    emit MouseLeave();
}

} // namespace platform
