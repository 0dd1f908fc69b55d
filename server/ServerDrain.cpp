/*
 * Stops the server without cutting a hand short. request() stops new connections, marks every
 * table to close after its hand, tells the players, and listens to each table's hand-end, void and
 * destruction signals. Each such signal queues check(), and check() calls finish() once no table
 * is in a hand. A deadline also calls finish(), and so does a second request(). finish() voids any
 * hand still running, ends watching and play at every table, logs the counts and emits finished();
 * done_ makes every later call to it a no-op.
 */
#include "server/ServerDrain.h"

#include "server/GameServer.h"
#include "server/Namespace.h"
#include "server/base/ServerLog.h"
#include "server/ops/ServiceNotify.h"
#include "server/table/GameTable.h"

namespace tolvane::server
{

const QString ServerDrain::StoppingLine =
    QStringLiteral("服务器即将停机维护：本局结束后关闭，不再开始新的一局。");
const QString ServerDrain::StoppedText = QStringLiteral("服务器停机维护，游戏结束！");
const QString ServerDrain::WatchStoppedText = QStringLiteral("服务器停机维护，旁观结束！");

ServerDrain::ServerDrain(GameServer& server, int seconds, QObject* parent)
    : QObject(parent), server_(server), seconds_(seconds), deadline_(server.clock())
{
    // When the wait runs out, finish() voids whatever hands are still running.
    deadline_.onExpiry([this] { finish(); });
}

void ServerDrain::request()
{
    if (done_)
        return;
    // A second request, while the first is still waiting, skips the wait.
    if (draining_) {
        ServerLog::Write(QStringLiteral("stop requested again: stopping now"));
        finish();
        return;
    }
    draining_ = true;
    server_.stopAccepting();
    int running = 0;
    // A copy: a message that overflows a connection may close a table meanwhile.
    const QList<GameTable*> tables = server_.tables();
    for (GameTable* t : tables) {
        running += t->inHand() ? 1 : 0;
        t->closeAfterHand();
        t->sendSystemLine(StoppingLine);
        // Queued: the table finishes its own work on the hand before the count is taken.
        connect(t, &GameTable::handFinished, this, [this] {
            ++finishedHands_;
            // Deferred to the next event-loop pass, so the table's own handlers for the same
            // signal run before check() looks at inHand().
            QTimer::singleShot(0, this, &ServerDrain::check);
        });
        connect(t, &GameTable::handVoided, this,
                [this] { QTimer::singleShot(0, this, &ServerDrain::check); });
        connect(t, &QObject::destroyed, this,
                [this] { QTimer::singleShot(0, this, &ServerDrain::check); });
    }
    // With 3 tables, 2 of them in a hand, and 30 seconds, the line reads "stopping: 2 hands
    // running, waiting at most 30 s".
    const QString status = QStringLiteral("stopping: %1 hands running, waiting at most %2 s")
                               .arg(running)
                               .arg(seconds_);
    ServerLog::Write(status);
    ServiceNotify::Stopping(status);
    // Seconds to milliseconds: 30 becomes 30000.
    deadline_.start(seconds_ * 1000);
    // Queued instead of called here, so that a server with no running hand still finishes after
    // request() returns rather than inside it.
    QTimer::singleShot(0, this, &ServerDrain::check);
}

void ServerDrain::check()
{
    if (done_)
        return;
    for (const GameTable* t : server_.tables()) {
        // One table still in a hand is enough to keep waiting.
        if (t->inHand())
            return;
    }
    finish();
}

void ServerDrain::finish()
{
    // The deadline, a queued check and a second request can all land here, so only the first call
    // does the work.
    if (done_)
        return;
    done_ = true;
    // Stopped so that the deadline cannot fire again after this.
    deadline_.stop();
    int voided = 0;
    const QList<GameTable*> tables = server_.tables();
    for (GameTable* t : tables) {
        if (t->inHand()) {
            ++voided;
            t->stopHand(QStringLiteral("stop"));
        }
        // Watchers first, so that they read their own notice and not the players'.
        server_.endWatching(t, WatchStoppedText);
        t->endWith(StoppedText);
    }
    ServerLog::Write(QStringLiteral("stopped: %1 hands finished during the stop, %2 voided")
                         .arg(finishedHands_)
                         .arg(voided));
    emit finished();
}

} // namespace tolvane::server
