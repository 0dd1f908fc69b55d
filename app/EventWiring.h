// Each folder connects the main window's control events to its own handlers in its
// `<Folder>Events.h`, so that no module edits another's wiring; app's own part connects the
// pump, the transport's reports and the timers that need the whole window.
#pragma once

class MainForm;

void ConnectAppEvents(MainForm& f); // app/AppEvents.cpp
