// One seat has played or passed; the next seat is to act.
#pragma once

#include "play/ReceivedPlay.h" // the turn sub-types

class ProtocolForm;
namespace wire
{
struct Packet;
}

void OnTurn(ProtocolForm& f, const wire::Packet& p); // command 6
