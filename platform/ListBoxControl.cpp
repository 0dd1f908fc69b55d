/*
 * Wraps a single-selection list so that items are reached by index, and an index out of range is
 * ignored or gives an empty result. Mouse and key input is passed to the base class and also
 * reported as signals.
 */
#include "platform/ListBoxControl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace platform
{

ListBoxControl::ListBoxControl(QWidget* parent) : QListWidget(parent)
{
    // With per-item scrolling the scroll bar's value is the index of the top row, which TopIndex
    // and SetTopIndex rely on.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
}

void ListBoxControl::AddItem(const QString& line)
{
    addItem(line);
}

void ListBoxControl::RemoveItem(int index)
{
    // takeItem hands the item over, so it is deleted here.
    if (index >= 0 && index < count())
        delete takeItem(index);
}

QString ListBoxControl::List(int index) const
{
    const QListWidgetItem* it = (index >= 0 && index < count()) ? item(index) : nullptr;
    return it ? it->text() : QString();
}

void ListBoxControl::SetListIndex(int index)
{
    // An index out of range clears the current row.
    setCurrentRow(index >= 0 && index < count() ? index : -1);
}

int ListBoxControl::TopIndex() const
{
    // An empty list reports 0 as its top row.
    return count() == 0 ? 0 : verticalScrollBar()->value();
}

void ListBoxControl::SetTopIndex(int index)
{
    if (index < 0 || index >= count())
        return;
    // The scroll range is computed lazily; bring it up to date before scrolling.
    doItemsLayout();
    updateGeometries();
    verticalScrollBar()->setValue(index);
}

void ListBoxControl::SetFontSize(double points)
{
    if (points <= 0)
        return;
    QFont f = font();
    f.setPointSizeF(points);
    setFont(f);
}

void ListBoxControl::mousePressEvent(QMouseEvent* event)
{
    // The base class handles the press first, so MouseDown handlers see the new selection.
    QListWidget::mousePressEvent(event);
    emit MouseDown(event->button(), event->modifiers(), event->position().toPoint());
}

void ListBoxControl::mouseReleaseEvent(QMouseEvent* event)
{
    QListWidget::mouseReleaseEvent(event);
    // Unlike the label, any left release clicks, wherever the pointer ends.
    if (event->button() == Qt::LeftButton)
        emit Click();
}

void ListBoxControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit DblClick();
}

void ListBoxControl::keyPressEvent(QKeyEvent* event)
{
    // KeyDown is emitted before the base class moves the selection, so handlers see the state from
    // before the key.
    emit KeyDown(event->key(), event->modifiers());
    QListWidget::keyPressEvent(event);
}

} // namespace platform
