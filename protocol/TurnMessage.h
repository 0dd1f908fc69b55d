// One seat has played or passed; the next seat is to act.
#pragma once

#include "audio/Forward.h"
#include "play/Forward.h"
#include "play/ReceivedPlay.h" // the turn sub-types
#include "play/TurnButtons.h"
#include "protocol/Namespace.h"
#include "table/Forward.h"
#include "wire/HandlerStatus.h"

#include <vector>

namespace wire
{
struct Packet;
struct Turn;
} // namespace wire

namespace tolvane::protocol
{

// What a turn shows, in the order it is shown.
struct TurnView {
    int Actor = 0;
    int Next = 0;
    bool OpensTrick = false;
    std::vector<std::int16_t> LowerPictures; // own cards raised when the own turn ended unplayed
    int TotalPosition = -1;                  // a new trick: the points that seat has taken
    int TotalPoints = 0;
    bool ClearTable = false;
    std::array<TableCardColumn, 4> Listed{}; // every seat's cards of the trick as it stood
    bool HideActorCards = false;             // a pass: the seat's cards of the trick go
    bool PassBubble = false;
    bool OwnTurn = false;
    OwnTurnView Own;
    bool Played = false;
    ReceivedPlayView Play;
};

// A decoded turn on the table in its two steps: the records (at layout scale x), then the
// controls: bubbles, trick points, the own turn's buttons, the received play and the countdown
// at the seat to act.
void DecideTurn(TableState& t, PumpState& pump, PlayState& play, double scaleX, const wire::Turn& m,
                TurnView& view);
void ShowTurnView(AudioParts& audio, TableForm& f, const TurnView& view);
// DecideTurn on a packet: a turn that does not decode is ignored.
wire::HandlerStatus DecideTurn(TableState& t, PumpState& pump, PlayState& play, double scaleX,
                               const wire::Packet& p, TurnView& view);

} // namespace tolvane::protocol
