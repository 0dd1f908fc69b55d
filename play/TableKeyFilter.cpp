#include "play/TableKeyFilter.h"

#include "play/PlayActions.h"
#include "play/PlayForm.h"

#include <QKeyEvent>

TableKeyFilter::TableKeyFilter(PlayForm& form) : QObject(&form), form_(form) {}

bool TableKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_F1) {
            OnTableKeyDown(form_, KeyF1, 0);
            return true;
        }
        if (key == Qt::Key_Escape) {
            OnTableKeyDown(form_, KeyEscape, 0);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
