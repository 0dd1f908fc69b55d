/*
 * Keeps the server in step with moderation events in storage. start() loads the mutes in force and
 * the newest event id. check() then reads the events after lastEvent_ in batches of 100, updating
 * the in-memory mutes and emitting sendAway or notice. Checks come from a repeating CheckMs
 * deadline and from soon_, which notified() arms. Bans are not cached; banOf() asks storage each
 * time.
 */
#include "server/cluster/Moderation.h"

#include "server/base/MetricsRegistry.h"
#include "server/base/ServerLog.h"
#include "server/cluster/Namespace.h"
#include "server/cluster/ServerRegistry.h"
#include "server/storage/Storage.h"

#include <QDateTime>
#include <algorithm>

namespace tolvane::server::cluster
{

namespace
{

QString LocalTime(std::int64_t ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace

Moderation::Moderation(Storage* storage, tolvane::server::loop::Clock& clock, QObject* parent)
    : QObject(parent), storage_(storage), clock_(clock), timer_(clock), soon_(clock)
{
    timer_.onExpiry([this] {
        timer_.start(CheckMs);
        check();
    });
    soon_.onExpiry([this] { check(); });
}

void Moderation::notified()
{
    if (soon_.isActive())
        return;
    // For example, a notification 100 ms after the last check arms soon_ for 150 ms. One 400 ms
    // after, or before any check has run, arms it for 0 ms.
    const qint64 since = lastCheckMs_ < 0 ? NotifyGapMs : clock_.nowMs() - lastCheckMs_;
    // A deadline runs from the event loop, never in the middle of the driver's read.
    soon_.start(std::max<qint64>(0, NotifyGapMs - since));
}

bool Moderation::start(QString* error)
{
    // Mutes are read only if the event id was. A failure in either leaves error set, and start()
    // returns false before anything is watched or timed.
    const std::optional<std::int64_t> last = storage_->lastEventId(error);
    const std::optional<std::vector<Restriction>> mutes =
        last ? storage_->restrictions(QStringLiteral("mute"), {}, clock_.wallMs(), error)
             : std::nullopt;
    if (!mutes)
        return false;
    // check() reads only events after this id, so earlier ones are never acted on.
    lastEvent_ = *last;
    for (const Restriction& r : *mutes)
        mutedUntil_.insert(r.account, r.untilMs);
    storage_->watchEvents([this] { notified(); });
    timer_.start(CheckMs);
    return true;
}

std::optional<Restriction> Moderation::banOf(const QByteArray& account, bool* failed)
{
    QString error;
    const std::optional<std::vector<Restriction>> bans =
        storage_->restrictions(QStringLiteral("ban"), account, clock_.wallMs(), &error);
    *failed = !bans;
    if (!bans) {
        ServerLog::Write(error);
        return std::nullopt;
    }
    if (bans->empty())
        return std::nullopt;
    return bans->front();
}

QString Moderation::muteLine(const QByteArray& account) const
{
    const auto it = mutedUntil_.constFind(account);
    // A mute whose end has passed is ignored here but stays in the map until an unmute removes it
    // or a later mute replaces it.
    if (it == mutedUntil_.cend() || *it < clock_.wallMs())
        return {};
    return QStringLiteral("你已被禁言至 %1，发言不会被转发。").arg(LocalTime(*it));
}

QString Moderation::SentAwayLine(const ModerationEvent& e)
{
    if (e.kind == QStringLiteral("ban"))
        return QStringLiteral("你的账号已被管理员封禁至 %1：%2").arg(LocalTime(e.untilMs), e.text);
    return QStringLiteral("你已被管理员请出游戏：%1").arg(e.text);
}

QString Moderation::NoticeLine(const QString& text)
{
    return QStringLiteral("【公告】%1").arg(text);
}

void Moderation::check()
{
    if (checking_) // a notification while the signals below run
        return;
    checking_ = true;
    ++checks_;
    lastCheckMs_ = clock_.nowMs();
    // Any check, the periodic one included, cancels a pending notified look, since this one covers
    // it.
    soon_.stop();
    QString error;
    const std::optional<std::vector<ModerationEvent>> events =
        storage_->eventsAfter(lastEvent_, 100, &error);
    if (!events)
        ServerLog::Write(QStringLiteral("moderation: %1").arg(error));
    // On a failed read the loop runs over nothing and lastEvent_ stays put, so the same events are
    // read again next time.
    for (const ModerationEvent& e : events.value_or(std::vector<ModerationEvent>{})) {
        lastEvent_ = e.id;
        for (const char* kind : {"ban", "kick", "mute", "unmute", "notice"}) {
            if (e.kind == QLatin1String(kind))
                MetricsRegistry::Global().add("tolvane_moderation_events_total", kind);
        }
        if (e.kind == QStringLiteral("mute"))
            mutedUntil_.insert(e.account, e.untilMs);
        else if (e.kind == QStringLiteral("unmute"))
            mutedUntil_.remove(e.account);
        else if (e.kind == QStringLiteral("ban") || e.kind == QStringLiteral("kick"))
            emit sendAway(e.account, SentAwayLine(e), QStringLiteral("%1: %2").arg(e.kind, e.text));
        else if (e.kind == QStringLiteral("notice"))
            emit notice(NoticeLine(e.text));
    }
    checking_ = false;
    // The follow-up is queued rather than called directly, so the signal handlers above return
    // first and checking_ is already clear when it runs.
    if (events && events->size() == 100) // more are waiting
        QMetaObject::invokeMethod(this, &Moderation::check, Qt::QueuedConnection);
}

} // namespace tolvane::server::cluster
