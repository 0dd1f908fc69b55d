// One seat has played or passed; the next seat is to act.
#pragma once

#include "play/ReceivedPlay.h" // the turn sub-types
#include "wire/HandlerStatus.h"

struct AudioParts;
struct PlayParts;
class TableForm;
namespace wire
{
struct Packet;
struct Turn;
} // namespace wire

wire::HandlerStatus OnTurn(PlayParts& play, AudioParts& audio, TableForm& f,
                           const wire::Packet& p); // command 6
// A decoded turn on the table: bubbles, trick points, the own turn's buttons, the received play
// and the countdown at the seat to act.
void ShowTurn(PlayParts& play, AudioParts& audio, TableForm& f, const wire::Turn& m);
