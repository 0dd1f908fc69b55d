// Watches for the user coming back to a table left on screen in hidden mode: a mouse press
// anywhere in the table window, or the window becoming active.
#pragma once

#include "lobby/Namespace.h"
#include "table/Forward.h"

#include <QObject>

namespace tolvane::lobby
{

struct LobbyParts;

class TableUseWatch : public QObject
{
    Q_OBJECT
public:
    // Watches every event of the application, as presses go to the control under the mouse.
    TableUseWatch(LobbyParts& lobby, TableForm& form);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LobbyParts& lobby_;
    TableForm& form_;
};

} // namespace tolvane::lobby
