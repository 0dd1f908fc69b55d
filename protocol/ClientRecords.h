// The plain records the handlers decide on: no control and no window. A program without a window
// (the client-dispatch fuzz target) builds these alone.
#pragma once

#include "protocol/Namespace.h"

namespace tolvane::play
{
struct PlayState;
} // namespace tolvane::play
namespace tolvane::results
{
struct ResultsState;
} // namespace tolvane::results
namespace tolvane::table
{
struct PictureTables;
struct PumpState;
struct TableState;
} // namespace tolvane::table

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
