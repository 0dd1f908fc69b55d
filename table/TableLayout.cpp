#include "table/TableLayout.h"

void PaintWindowFrame(MainForm&) {}
void BuildPlayerPanels(MainForm&) {}
void BuildPlayArea(MainForm&) {}
void PlaceOwnHand(MainForm&, int, bool) {}
void PlaceOwnPlayedCards(MainForm&, int, int) {}
void PlacePlayedCards(MainForm&, int, int, int) {}
void PlaceFan(MainForm&, int, int) {}
void PlaceCountdownClock(MainForm&, int) {}
