#include "server/ops/DataDirectory.h"

#include "server/ops/Namespace.h"

#include <QDir>

namespace tolvane::server::ops
{

namespace DataDirectory
{

QString Locate(const QProcessEnvironment& environment, QString* error)
{
    // systemd passes one entry per StateDirectory=, separated by colons.
    const QString state =
        environment.value(QStringLiteral("STATE_DIRECTORY")).section(QLatin1Char(':'), 0, 0);
    if (QDir::isAbsolutePath(state))
        return QDir::cleanPath(state);
    // Relative values are to be ignored, as the XDG base directory rules say.
    const QString data = environment.value(QStringLiteral("XDG_DATA_HOME"));
    if (QDir::isAbsolutePath(data) && QDir::cleanPath(data) != QLatin1String("/"))
        return QDir::cleanPath(data) + QStringLiteral("/tolvane-server");
    const QString home = environment.value(QStringLiteral("HOME"));
    if (QDir::isAbsolutePath(home) && QDir::cleanPath(home) != QLatin1String("/"))
        return QDir::cleanPath(home) + QStringLiteral("/.local/share/tolvane-server");
    *error = QStringLiteral("no data directory: neither STATE_DIRECTORY, XDG_DATA_HOME nor a "
                            "HOME other than / is set (give --db)");
    return {};
}

} // namespace DataDirectory

} // namespace tolvane::server::ops
