// The server's log: standard error, or a file chosen with --log. Never given credentials.
#pragma once

#include "server/base/Namespace.h"

#include <QString>

namespace tolvane::server::base
{

class ServerLog
{
public:
    static bool Open(const QString& path, QString* error); // empty path: standard error
    static void SetEnabled(bool enabled);
    static void Write(const QString& line);
    // Starts appending to the file chosen at Open anew (after a log rotation renamed it).
    static bool Reopen(QString* error);
    // Local time in ISO 8601 with milliseconds and the offset from UTC, as each line begins.
    static QString Now();
};

} // namespace tolvane::server::base
