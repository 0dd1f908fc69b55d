/*
 * Turns key presses on the table window and its chat box into hand actions. An event filter on
 * both passes unmodified key presses to Press, which calls the same handlers the mouse and the
 * buttons use. The cursor position is never stored. CursorSlot recomputes it each time from which
 * hand picture has keyboard focus, and MoveCursor moves it by giving focus to another card
 * picture.
 */
#include "play/Namespace.h"
#include "play/HandKeys.h"

#include "play/HandSelection.h"
#include "play/PlayActions.h"
#include "play/TurnButtons.h"
#include "table/TableForm.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>

namespace tolvane::play
{

HandKeys::HandKeys(PlayParts& play, AudioParts& audio, TableForm& form)
    : QObject(&form), play_(play), audio_(audio), form_(form)
{
    // The filter is parented to the form, so it lives exactly as long as the window it watches.
    form.installEventFilter(this);
    form.Chat->installEventFilter(this);
}

bool HandKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Ctrl, Alt and Meta combinations return false, leaving them to the window's normal handling.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    // Typing stays typing: a text box with something in it keeps every key.
    const auto* box = qobject_cast<QLineEdit*>(watched);
    // The event may arrive on the form while a line edit elsewhere holds focus, so the focus
    // widget is checked as well.
    if (box == nullptr)
        box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (box != nullptr && !box->text().isEmpty())
        return false;
    // Press's result decides whether the key is consumed.
    return Press(key->key());
}

bool HandKeys::Press(int key)
{
    TableState& t = form_.Table;
    const int count = t.Seats[0].HandCount;
    const int cursor = CursorSlot();
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End: {
        if (count <= 0)
            return false;
        // With 5 cards and no cursor (-1), Left gives slot 4 and Right gives slot 0. From slot 0,
        // Left stays at 0; from slot 4, Right stays at 4.
        int slot = key == Qt::Key_Home ? 0 : key == Qt::Key_End ? count - 1 : cursor;
        if (key == Qt::Key_Left)
            slot = cursor < 0 ? count - 1 : std::max(0, cursor - 1);
        else if (key == Qt::Key_Right)
            slot = cursor < 0 ? 0 : std::min(count - 1, cursor + 1);
        MoveCursor(slot);
        return true;
    }
    case Qt::Key_Space:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        platform::ImageControl* card = HandCard(form_, cursor);
        if (card == nullptr)
            return key == Qt::Key_Space && count > 0 ? (MoveCursor(0), true) : false;
        const bool raised = IsRaised(form_, *card);
        // Space always toggles the card. Up toggles only a lowered card and Down only a raised
        // one. Button 1 in OnCardMouseDown is what toggles it.
        if (key == Qt::Key_Space || (key == Qt::Key_Up) != raised)
            OnCardMouseDown(play_, audio_, form_, card->Index(), 1);
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // As the right button on the hand.
        if (t.PlayEnabled && t.PlayPending && t.SeatedActive) {
            t.TimeoutCount = 0;
            SubmitPlay(play_, form_);
        }
        return true;
    case Qt::Key_F2:
    case Qt::Key_F3: {
        const int index = key == Qt::Key_F2 ? HintButton : PassButton;
        platform::ImageControl* button = form_.Operation(index);
        // The button is pressed only while it is visible and enabled; the key is consumed either
        // way.
        if (button && button->isVisible() && button->isEnabled())
            OnOperationClick(play_, audio_, form_, index);
        return true;
    }
    case Qt::Key_F4:
        // As a click on 继续, which does nothing while the button is dimmed.
        if (platform::ImageControl* button = form_.AnNiu(2); button && button->isVisible())
            emit button->Click();
        return true;
    default:
        return false;
    }
}

int HandKeys::CursorSlot() const
{
    const QWidget* focus = QApplication::focusWidget();
    const SeatRecord& own = form_.Table.Seats[0];
    // Returns -1 when focus is outside the window's hand pictures, including slots past HandSlots.
    for (int k = 0; k < own.HandCount && k < HandSlots; ++k)
        if (focus && form_.cardImage0(own.HandPicture[std::size_t(k)]) == focus)
            return k;
    return -1;
}

void HandKeys::MoveCursor(int slot)
{
    // A slot outside the hand yields no card, so the cursor stays where it was.
    if (platform::ImageControl* card = HandCard(form_, slot))
        card->setFocus(Qt::OtherFocusReason);
}

} // namespace tolvane::play
