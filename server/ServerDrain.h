// A stop that costs no player a finished hand: the server stops accepting, tells every table,
// lets the running hands finish (each is stored as usual) for at most a given time, voids the
// ones still running then, and reports finished. A second request stops at once.
#pragma once

#include "server/Namespace.h"
#include "server/loop/Deadline.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

namespace tolvane::server::table
{
class GameTable;
}

namespace tolvane::server
{

class GameServer;

class ServerDrain : public QObject
{
    Q_OBJECT
public:
    ServerDrain(GameServer& server, int seconds, QObject* parent = nullptr);
    // The first call begins the drain, the next one ends it now.
    void request();
    bool draining() const { return draining_; }

    static const QString StoppingLine;     // the system line each seated player gets
    static const QString StoppedText;      // the game-over notice at the end
    static const QString WatchStoppedText; // the watchers' notice at the end

signals:
    void finished();

private:
    void check();
    void finish();

    GameServer& server_;
    int seconds_;
    bool draining_ = false;
    bool done_ = false;
    int finishedHands_ = 0;
    tolvane::server::loop::Deadline deadline_;
};

} // namespace tolvane::server
