// Where the server keeps its default database: systemd's state directory, else the user's data
// directory. Never the file system's root, which is where a missing $HOME would lead.
#pragma once

#include "server/ops/Namespace.h"

#include <QProcessEnvironment>
#include <QString>

namespace tolvane::server::ops
{

namespace DataDirectory
{

// $STATE_DIRECTORY (its first entry), else $XDG_DATA_HOME/tolvane-server, else
// $HOME/.local/share/tolvane-server. Empty, with a reason, when none of them is usable.
QString Locate(const QProcessEnvironment& environment, QString* error);

} // namespace DataDirectory

} // namespace tolvane::server::ops
