// The server's config file: lines `key = value`, where a key is a long option name without its
// dashes; `#` at the start of a line or after a blank starts a comment. Read, never written.
#pragma once

#include "server/ops/Namespace.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace tolvane::server::ops
{

class ServerConfig
{
public:
    // Reads and checks every line as the option it names in ServerOptions::Table(). On the first
    // fault sets error to "FILE:LINE: key: why" and returns false.
    bool load(const QString& path, QString* error);
    // The file's options as command-line arguments, in the file's order.
    const QStringList& arguments() const { return arguments_; }
    // key -> value as written (a switch's as true or false).
    const QMap<QString, QString>& values() const { return values_; }

    // Keys a reload (SIGHUP) applies to the running server: the table's reloadable options. The
    // others wait for a restart.
    static const QStringList& Changeable();

private:
    QStringList arguments_;
    QMap<QString, QString> values_;
};

} // namespace tolvane::server::ops
