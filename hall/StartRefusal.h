#pragma once

#include "hall/Namespace.h"

#include <QString>

namespace tolvane::hall
{

// Says why the hall does not start: on stderr and, whenever a window can be opened, in a
// window (a hall started from a menu has no terminal to read). Makes the application object
// itself when none exists yet. Returns code, the program's exit status.
int RefuseStart(int& argc, char** argv, const QString& text, int code);

// Brings the hall that already runs to the front. False when none answers.
bool RaiseRunningHall();

} // namespace tolvane::hall
