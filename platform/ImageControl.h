// A windowless picture control: shows a picture at its own size, or stretched to the control when
// Stretch is on, and reports the mouse the way the table's event handlers expect it.
#pragma once

#include <QPixmap>
#include <QWidget>

namespace platform
{

class ImageControl : public QWidget
{
    Q_OBJECT
public:
    explicit ImageControl(QWidget* parent = nullptr);

    const QPixmap& Picture() const { return picture_; }
    // Without Stretch the control takes the picture's size in window pixels (a picture for a
    // device pixel ratio of 2 has twice as many pixels).
    void SetPicture(const QPixmap& picture);
    void ClearPicture();
    bool Stretch() const { return stretch_; }
    void SetStretch(bool stretch);

    // Element number inside its control array; -1 for a single control.
    int Index() const { return index_; }
    void SetIndex(int index) { index_ = index; }

signals:
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
    void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint pos);
    // The mouse left the control (also for a window or control above it).
    void MouseLeave();
    void Click();
    void DblClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QPixmap picture_;
    bool stretch_ = false;
    int index_ = -1;
};

} // namespace platform
