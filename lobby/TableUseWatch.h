// Watches for the user coming back to a table left on screen in hidden mode: a mouse press
// anywhere in the table window, or the window becoming active.
#pragma once

#include <QObject>

class LobbyForm;

class TableUseWatch : public QObject
{
    Q_OBJECT
public:
    // Watches every event of the application, as presses go to the control under the mouse.
    explicit TableUseWatch(LobbyForm& form);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LobbyForm& form_;
};
