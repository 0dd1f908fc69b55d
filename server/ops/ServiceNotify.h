// Tells systemd (a Type=notify service) how the server stands, through libsystemd's sd_notify:
// nothing happens when NOTIFY_SOCKET is not set.
#pragma once

#include "server/ops/Namespace.h"

#include <QString>

namespace tolvane::server::ops
{

namespace ServiceNotify
{

void Ready(const QString& status);
void Reloading();
void ReloadDone();
void Stopping(const QString& status);

} // namespace ServiceNotify

} // namespace tolvane::server::ops
