#include "app/Startup.h"

#include "app/MainForm.h"

// Filled in by the start-up module.
void RunStartup(MainForm&) {}
