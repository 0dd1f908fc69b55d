/*
 * A QLineEdit that re-raises textChanged as Change and lets KeyDown handlers veto a key before the
 * line edit sees it.
 */
#include "platform/TextBoxControl.h"

#include <QKeyEvent>

namespace platform
{

TextBoxControl::TextBoxControl(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] { emit Change(); });
}

void TextBoxControl::SetSelStart(int position)
{
    setCursorPosition(qBound(0, position, int(text().size())));
}

void TextBoxControl::keyPressEvent(QKeyEvent* event)
{
    // Reset first, so only a SwallowKey() made during this emit counts.
    swallow_ = false;
    emit KeyDown(event->key(), event->modifiers());
    if (swallow_) {
        swallow_ = false;
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace platform
