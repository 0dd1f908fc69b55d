// The plain records the handlers decide on: no control and no window. A program without a window
// (the client-dispatch fuzz target) builds these alone.
#pragma once

#include "play/Forward.h"
#include "protocol/Namespace.h"
#include "results/Forward.h"
#include "table/Forward.h"

namespace tolvane::protocol
{

struct ClientRecords {
    TableState& Table;
    PumpState& Pump;
    ResultsState& Results;
    PlayState& Play;
    const PictureTables& Pictures; // the avatar table a player info is checked against
    double ScaleX = 1;             // the layout's scale: anchors of cards and clears
    double ScaleY = 1;
};

} // namespace tolvane::protocol
