// What the results keep beside the table window: the hand results and the record windows.
#pragma once

#include "results/Namespace.h"
#include "results/HandTape.h"
#include "results/ResultsState.h"

#include <QString>
#include <vector>

namespace tolvane::results
{

class ScoreWindow;
class HeroWindow;
class InformationWindow;

struct ResultsParts {
    ResultsState State;           // hand results kept across the four packets and the table
    ScoreWindow* Score = nullptr; // the record board; app creates the windows on the table window
    HeroWindow* Hero = nullptr;
    InformationWindow* Information = nullptr; // player profile on avatar hover
    HandTape Tape;                            // this session's hands, for replays
    std::vector<QString> ReplayFiles;         // per line of the 历史 board; empty: not kept
};

} // namespace tolvane::results
