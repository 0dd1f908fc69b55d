#include "protocol/Dispatcher.h"

#include "app/MainForm.h"

void DispatchPacket(MainForm&, const Packet&) {}
