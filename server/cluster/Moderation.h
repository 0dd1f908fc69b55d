// What operators decide with tolvane-admin, as this server sees it: bans checked at login, mutes
// checked per chat line (kept in memory), and kicks, bans and notices acted on as they are
// posted. PostgreSQL tells the server at once; every back end is also looked at every 2 s.
// Notifications come from anyone who may connect to the database, so however many come, they
// cause at most one look per NotifyGapMs.
#pragma once

#include "server/cluster/Namespace.h"
#include "server/loop/Deadline.h"
#include "server/storage/StorageRecords.h"

#include <QHash>
#include <QObject>
#include <optional>

namespace tolvane::server::storage
{
class Storage;
}

namespace tolvane::server::cluster
{

class Moderation : public QObject
{
    Q_OBJECT
public:
    static constexpr int CheckMs = 2000;
    static constexpr int NotifyGapMs = 250;

    // Its checks and the times it compares with go by clock.
    Moderation(Storage* storage, tolvane::server::loop::Clock& clock, QObject* parent = nullptr);
    // Reads the mutes in force and starts watching from the newest event.
    bool start(QString* error);
    // The ban in force on account; nothing when there is none. failed: the database did not say.
    std::optional<Restriction> banOf(const QByteArray& account, bool* failed);
    // Empty, or the line a muted account is shown instead of its chat line being relayed.
    QString muteLine(const QByteArray& account) const;

    // The system lines a player is shown.
    static QString SentAwayLine(const ModerationEvent& event);
    static QString NoticeLine(const QString& text);
    // What a notification from the database does: a look soon, unless one is due already.
    void notified();
    // Looks at the events so far (for tests and the metrics).
    int checks() const { return checks_; }

signals:
    // A kick or a ban: a seated account is told `line` and let go.
    void sendAway(const QByteArray& account, const QString& line, const QString& why);
    void notice(const QString& line);

private:
    void check();

    Storage* storage_;
    tolvane::server::loop::Clock& clock_;
    tolvane::server::loop::Deadline timer_;
    tolvane::server::loop::Deadline soon_; // the look a notification asked for
    qint64 lastCheckMs_ = -1;
    int checks_ = 0;
    std::int64_t lastEvent_ = 0;
    QHash<QByteArray, std::int64_t> mutedUntil_; // Unix ms
    bool checking_ = false;
};

} // namespace tolvane::server::cluster
