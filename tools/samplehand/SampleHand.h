// A whole hand for pictures and tests, played by the server's bots from a fixed deal and written
// as a hand file the way a watcher receives it: the deal as card counts, every turn, the four
// results. With `bombs` seat 1 is dealt the four eights and lays them as soon as it may.
#pragma once

#include "wire/HandFile.h"

wire::HandFile MakeSampleHand(bool bombs);
