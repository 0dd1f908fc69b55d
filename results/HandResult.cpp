#include "results/HandResult.h"

void OnHandResult(MainForm&, const Packet&) {}
