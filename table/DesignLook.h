// The window's design-time look: the pictures and text colours its controls carry before any
// start-up step runs (cloth, bars, frame, clock, title-bar buttons, phrase labels).
#pragma once

#include "table/Namespace.h"

namespace tolvane::table
{

class TableForm;

// Runs once while the window is built; calling it again changes nothing.
void ApplyDesignLook(TableForm& f);

} // namespace tolvane::table
