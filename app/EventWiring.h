// Each folder connects the main window's control events to its own handlers in its
// `<Folder>Events.h`, so that no module edits another's wiring; app's own part connects the
// pump, the transport's reports and the timers that need the whole window.
#pragma once

#include "app/Namespace.h"
#include "play/PlayActions.h"

namespace tolvane::app
{

class MainForm;

void ConnectAppEvents(MainForm& f); // app/AppEvents.cpp
// What a table key asks of the hall's side: the exit window, or the hall minimised with the table.
void CarryOutTableKey(MainForm& f, TableKeyIntent intent);

} // namespace tolvane::app
