// The room the hall shows: a few tables of four seats, who sits where, and how far the user's
// own seat has got. Kept by the hall itself from what it launched and what the client posts.
#pragma once

#include "hall/Namespace.h"

#include <QString>
#include <QtGlobal>
#include <array>

namespace tolvane::hall
{

class HallRoom
{
public:
    static constexpr int TableCount = 4;
    static constexpr int SeatsPerTable = 4;

    enum class Status {
        Free,       // the user sits nowhere
        Launching,  // the client is starting
        Connecting, // the client is connecting and logging in
        Seated,     // logged in, waiting for a hand
        Playing,    // a hand is on
    };

    explicit HallRoom(const QString& playerName);

    bool validSeat(int table, int seat) const;
    // The name on a seat; empty when it is free.
    QString occupant(int table, int seat) const;
    bool isFree(int table, int seat) const
    {
        return validSeat(table, seat) && occupant(table, seat).isEmpty();
    }
    bool isOwn(int table, int seat) const;
    int ownTable() const { return ownTable_; }
    Status status() const { return status_; }
    // A hand is on at that table.
    bool isPlaying(int table) const;
    // The first free seat of the room, table by table; false when the room is full.
    bool firstFreeSeat(int& table, int& seat) const;

    // The user takes a free seat while sitting nowhere; false otherwise.
    bool take(int table, int seat, bool clientRunning);
    // The launch failed or the client ended or gave the hall back its window: the seat is free.
    void leave();

    // A message the client posted; returns what the user should read about it (empty: nothing).
    QString onClientMessage(quint32 msg, quint32 wParam);
    // The client's process ended; returns the line for the user (empty when not seated).
    QString onClientEnded();

    static QString statusText(Status status);

private:
    QString player_;
    std::array<std::array<QString, SeatsPerTable>, TableCount> others_;
    std::array<bool, TableCount> othersPlaying_{};
    int ownTable_ = -1;
    int ownSeat_ = -1;
    Status status_ = Status::Free;
};

} // namespace tolvane::hall
