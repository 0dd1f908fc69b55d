#include "protocol/Departures.h"

void OnDeparture(MainForm&, const Packet&) {}
void OnPlayerQuit(MainForm&, const Packet&) {}
void OnGameOverNotice(MainForm&, const Packet&) {}
