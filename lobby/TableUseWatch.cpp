/*
 * Calls OnTableInUse when the user presses the mouse inside the table window or activates it while
 * the table is in hidden mode or a hide key flag is set. The filter never consumes an event.
 */
#include "lobby/Namespace.h"
#include "lobby/TableUseWatch.h"

#include "lobby/LobbyLink.h"
#include "table/TableForm.h"

#include <QApplication>
#include <QEvent>

namespace tolvane::lobby
{

TableUseWatch::TableUseWatch(LobbyParts& lobby, TableForm& form)
    : QObject(&form), lobby_(lobby), form_(form)
{
    qApp->installEventFilter(this);
}

bool TableUseWatch::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::WindowActivate)
        return false;
    if (!form_.Table.HiddenMode && !form_.Table.HideKeyFlags[0] && !form_.Table.HideKeyFlags[1])
        return false;
    const auto* widget = qobject_cast<const QWidget*>(watched);
    if (widget == nullptr || widget->window() != &form_)
        return false;
    // Children of the form receive WindowActivate as well; only the form's own counts, so one
    // activation calls OnTableInUse once.
    if (type == QEvent::WindowActivate && widget != &form_)
        return false;
    OnTableInUse(lobby_, form_);
    return false; // the press still does what it does
}

} // namespace tolvane::lobby
