// The server's log: standard error, or a file chosen with --log. Never given credentials.
#pragma once

#include <QString>

class ServerLog
{
public:
    static bool Open(const QString& path, QString* error); // empty path: standard error
    static void SetEnabled(bool enabled);
    static void Write(const QString& line);
};
