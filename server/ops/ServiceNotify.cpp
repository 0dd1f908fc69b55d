/*
 * Sends systemd readiness, reload and stop notices as newline-separated KEY=VALUE messages through
 * sd_notify, ignoring whether they were delivered.
 */
#include "server/ops/ServiceNotify.h"

#include "server/ops/Namespace.h"

#include <systemd/sd-daemon.h>
#include <unistd.h>

namespace tolvane::server::ops
{

namespace
{

void Send(const QString& state)
{
    sd_notify(0, state.toUtf8().constData());
}

} // namespace

namespace ServiceNotify
{

void Ready(const QString& status)
{
    Send(QStringLiteral("READY=1\nSTATUS=%1\nMAINPID=%2").arg(status).arg(::getpid()));
}

void Reloading()
{
    Send(QStringLiteral("RELOADING=1"));
}

// READY=1 after RELOADING=1 tells systemd the reload has finished.
void ReloadDone()
{
    Send(QStringLiteral("READY=1"));
}

void Stopping(const QString& status)
{
    Send(QStringLiteral("STOPPING=1\nSTATUS=%1").arg(status));
}

} // namespace ServiceNotify

} // namespace tolvane::server::ops
