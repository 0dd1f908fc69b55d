// A container that shows a picture at its origin (never stretched) and keeps what is painted
// into it, like a picture box with a persistent image. Other controls live on it.
#pragma once

#include <QPixmap>
#include <QWidget>

namespace platform
{

class PictureBox : public QWidget
{
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    const QPixmap& Picture() const { return picture_; }
    void SetPicture(const QPixmap& picture);
    // Removes the picture and everything painted.
    void ClearPicture();
    // Draws the source part of picture into the destination rectangle (stretching as needed);
    // a null source rectangle means the whole picture.
    void PaintPicture(const QPixmap& picture, const QRect& destination,
                      const QRect& source = QRect());
    // What the box shows: the picture with the painting over it.
    QPixmap Image() const;

signals:
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
    void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint pos);
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPixmap picture_;
    QPixmap painted_;
};

} // namespace platform
