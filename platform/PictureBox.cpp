/*
 * Draws two layers at the widget origin: picture_, which SetPicture replaces whole, and painted_,
 * a transparent overlay that PaintPicture grows and draws into, so painting survives a new
 * picture. paintEvent and Image compose them in the same order, picture first and then overlay.
 * Mouse events become signals, and a left release inside the box also gives Click.
 */
#include "platform/PictureBox.h"

#include <QMouseEvent>
#include <QPainter>

namespace platform
{

PictureBox::PictureBox(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
}

void PictureBox::SetPicture(const QPixmap& picture)
{
    picture_ = picture;
    update();
}

void PictureBox::ClearPicture()
{
    picture_ = QPixmap();
    painted_ = QPixmap();
    update();
}

void PictureBox::PaintPicture(const QPixmap& picture, const QRect& destination, const QRect& source)
{
    if (picture.isNull() || destination.isEmpty())
        return;
    // The overlay must cover both the widget and the destination: a 100x50 box with a destination
    // ending at (149,39) needs QSize(150,40) expanded to 150x50.
    const QSize needed =
        size().expandedTo(QSize(destination.right() + 1, destination.bottom() + 1));
    if (painted_.isNull() || painted_.width() < needed.width() ||
        painted_.height() < needed.height()) {
        // Never shrinks, since it keeps the old size where that is larger; the old painting is
        // copied back at the origin.
        QPixmap grown(needed.expandedTo(painted_.size()));
        grown.fill(Qt::transparent);
        if (!painted_.isNull()) {
            QPainter copy(&grown);
            copy.drawPixmap(0, 0, painted_);
        }
        painted_ = grown;
    }
    QPainter painter(&painted_);
    painter.drawPixmap(destination, picture, source.isNull() ? picture.rect() : source);
    update();
}

QPixmap PictureBox::Image() const
{
    QPixmap out(size());
    out.fill(Qt::transparent);
    QPainter painter(&out);
    if (!picture_.isNull())
        painter.drawPixmap(0, 0, picture_);
    if (!painted_.isNull())
        painter.drawPixmap(0, 0, painted_);
    return out;
}

void PictureBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!picture_.isNull())
        painter.drawPixmap(0, 0, picture_);
    if (!painted_.isNull())
        painter.drawPixmap(0, 0, painted_);
}

void PictureBox::mousePressEvent(QMouseEvent* event)
{
    emit MouseDown(event->button(), event->modifiers(), event->position().toPoint());
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event)
{
    const bool inside = rect().contains(event->position().toPoint());
    emit MouseUp(event->button(), event->modifiers(), event->position().toPoint());
    // A release after the mouse was dragged off the box gives MouseUp but no Click.
    if (event->button() == Qt::LeftButton && inside)
        emit Click();
}

void PictureBox::mouseMoveEvent(QMouseEvent* event)
{
    emit MouseMove(event->buttons(), event->modifiers(), event->position().toPoint());
}

} // namespace platform
