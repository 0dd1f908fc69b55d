/*
 * Loads the server's config file through the shared options parser, checking each line against
 * ServerOptions::Table(), and keeps both its key/value map and the equivalent argument list.
 */
#include "server/ops/ServerConfig.h"

#include "server/ops/Namespace.h"
#include "options/ConfigFile.h"
#include "options/TypedTable.h"
#include "server/ops/ServerOptions.h"

#include <QFile>

namespace tolvane::server::ops
{
const QStringList& ServerConfig::Changeable()
{
    static const QStringList keys = ServerOptions::Table().reloadable();
    return keys;
}

bool ServerConfig::load(const QString& path, QString* error)
{
    // Cleared first, so a failed load leaves nothing from an earlier file.
    arguments_.clear();
    values_.clear();
    tolvane::options::ConfigFile file;
    if (!file.load(ServerOptions::Table(), path, error))
        return false;
    for (const tolvane::options::ConfigFile::Entry& e : file.entries())
        values_.insert(e.key, e.value);
    arguments_ = file.arguments();
    return true;
}

} // namespace tolvane::server::ops
