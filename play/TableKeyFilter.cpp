/*
 * Catches F1 and Escape presses that reach the table form, runs OnTableKeyDown for them and emits
 * any resulting intent for app to carry out.
 */
#include "play/Namespace.h"
#include "play/TableKeyFilter.h"

#include "table/TableForm.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace tolvane::play
{

TableKeyFilter::TableKeyFilter(PlayParts& play, TableForm& form)
    : QObject(&form), play_(play), form_(form)
{
}

bool TableKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Esc belongs to the table, not to a text box being typed in.
        if (key == Qt::Key_F1 ||
            (key == Qt::Key_Escape && !qobject_cast<QLineEdit*>(QApplication::focusWidget()))) {
            const TableKeyIntent intent =
                OnTableKeyDown(play_, form_, key == Qt::Key_F1 ? KeyF1 : KeyEscape, 0);
            if (intent != TableKeyIntent::None)
                emit KeyIntent(intent);
            // A caught key is consumed even when its intent is None; every other event goes on to
            // the default filter.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tolvane::play
