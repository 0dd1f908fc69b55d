// The program's directory (TOLVANE_HOME overrides it) and the files named relative to it.
#pragma once

#include <QString>

namespace platform
{

QString ProgramDirectory();
// Resolves a name like "\info.lz" or "\..\common\music\x.wav" against the program's directory.
QString ProgramPath(const QString& relative);

} // namespace platform
