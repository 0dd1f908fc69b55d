#include "play/TableKeyFilter.h"

#include "play/PlayActions.h"
#include "table/TableForm.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

TableKeyFilter::TableKeyFilter(PlayParts& play, LobbyParts& lobby, TableForm& form)
    : QObject(&form), play_(play), lobby_(lobby), form_(form)
{
}

bool TableKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_F1) {
            OnTableKeyDown(play_, lobby_, form_, KeyF1, 0);
            return true;
        }
        // Esc belongs to the table, not to a text box being typed in.
        if (key == Qt::Key_Escape && !qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
            OnTableKeyDown(play_, lobby_, form_, KeyEscape, 0);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
