/*
 * Start allocates a OneShot as a child of context, so it goes when context goes, and arms its
 * deadline. At expiry f runs once, then the object deletes itself.
 */
#include "server/loop/OneShot.h"

#include <QPointer>

namespace tolvane::server::loop
{

void OneShot::Start(Clock& clock, qint64 ms, QObject* context, std::function<void()> f)
{
    auto* shot = new OneShot(clock, context, std::move(f));
    shot->deadline_.start(ms);
}

OneShot::OneShot(Clock& clock, QObject* context, std::function<void()> f)
    : QObject(context), f_(std::move(f)), deadline_(clock)
{
    deadline_.onExpiry([this] {
        // f may delete the context, and this with it.
        const QPointer<OneShot> self(this);
        // Moved into a local so the callable stays alive even if f deletes this.
        const std::function<void()> f = std::move(f_);
        f();
        delete self.data();
    });
}

} // namespace tolvane::server::loop
