#include "lobby/TableClear.h"

void ClearTableView(MainForm&) {}
void ClearHands(MainForm&) {}
void ClearHandsAndQueues(MainForm&) {}
