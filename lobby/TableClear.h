// The three table-clear procedures every way out of a hand runs after the reset.
#pragma once

class MainForm;

void ClearTableView(MainForm& f);
void ClearHands(MainForm& f);
// ClearHands, and the rings are emptied (a packet still arriving is kept whole).
void ClearHandsAndQueues(MainForm& f);
