// How far the user's own seat has got, kept by the hall from what it launched and what the
// client posts. The hall shows no tables of its own: the server's are in the table list.
#pragma once

#include "hall/Namespace.h"

#include <QString>
#include <QtGlobal>

namespace tolvane::hall
{

class HallRoom
{
public:
    enum class Status {
        Free,       // the user sits nowhere
        Launching,  // the client is starting
        Connecting, // the client is connecting and logging in
        Seated,     // logged in, waiting for a hand
        Playing,    // a hand is on
    };

    Status status() const { return status_; }
    // The table the user chose in the list; 0 when the server places the user.
    quint32 chosenTable() const { return chosenTable_; }

    // The user sits down (at table, or where the server places the user when 0) while sitting
    // nowhere; false otherwise.
    bool take(bool clientRunning, quint32 table = 0);
    // The launch failed or the client ended or gave the hall back its window: the seat is free.
    void leave();

    // A message the client posted; returns what the user should read about it (empty: nothing).
    QString onClientMessage(quint32 msg, quint32 wParam);
    // The client's process ended; returns the line for the user (empty when not seated).
    QString onClientEnded();

    static QString statusText(Status status);

private:
    quint32 chosenTable_ = 0;
    Status status_ = Status::Free;
};

} // namespace tolvane::hall
