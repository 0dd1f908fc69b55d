// A list box of plain text lines, addressed the way the table's handlers use it: lines by index,
// the selected line (ListIndex, -1 for none) and the first visible line (TopIndex).
#pragma once

#include <QListWidget>

namespace platform
{

class ListBoxControl : public QListWidget
{
    Q_OBJECT
public:
    explicit ListBoxControl(QWidget* parent = nullptr);

    void AddItem(const QString& line);
    void RemoveItem(int index);
    void Clear() { clear(); }
    int ListCount() const { return count(); }
    // The text of line index; empty outside the list.
    QString List(int index) const;
    int ListIndex() const { return currentRow(); }
    void SetListIndex(int index);
    int TopIndex() const;
    void SetTopIndex(int index);
    void SetFontSize(double points);

    int Index() const { return index_; }
    void SetIndex(int index) { index_ = index; }

signals:
    void Click();
    void DblClick();
    void KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int index_ = -1;
};

} // namespace platform
