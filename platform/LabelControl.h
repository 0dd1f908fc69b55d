// A label with a transparent background. Text is always plain: captions may come from the network.
#pragma once

#include <QColor>
#include <QLabel>

namespace platform
{

class LabelControl : public QLabel
{
    Q_OBJECT
public:
    explicit LabelControl(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
    void SetForeColor(const QColor& color);
    // VB colour values are 0x00BBGGRR (255 is red, 65280 green).
    void SetForeColorValue(unsigned int bgr);
    double FontSize() const { return font().pointSizeF(); }
    void SetFontSize(double points);

    int Index() const { return index_; }
    void SetIndex(int index) { index_ = index; }

signals:
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
    void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint pos);
    void Click();
    void DblClick();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int index_ = -1;
};

} // namespace platform
