// The plain records the handlers decide on: no control and no window. A program without a window
// (the client-dispatch fuzz target) builds these alone.
#pragma once

struct PictureTables;
struct PlayState;
struct PumpState;
struct ResultsState;
struct TableState;

struct ClientRecords {
    TableState& Table;
    PumpState& Pump;
    ResultsState& Results;
    PlayState& Play;
    const PictureTables& Pictures; // the avatar table a player info is checked against
    double ScaleX = 1;             // the layout's scale: anchors of cards and clears
    double ScaleY = 1;
};
