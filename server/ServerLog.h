// The server's log: standard error, or a file chosen with --log. Never given credentials.
#pragma once

#include <QString>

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
