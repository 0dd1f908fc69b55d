#include "app/EventWiring.h"
#include "app/MainForm.h"

void ConnectPlayEvents(MainForm&) {}
