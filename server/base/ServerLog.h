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
    // The same form for a Unix time in milliseconds: the one time format of the log, the
    // database and tolvane-admin.
    static QString Time(qint64 ms);
    // Qt's own messages (the database drivers' warnings and notices) become log lines too.
    static void CatchQtMessages();
};

} // namespace tolvane::server::base
