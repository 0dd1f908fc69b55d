// The start of a hand: the lobby is told, the own hand is dealt and sorted, the other hands shown
// as fans of backs.
#pragma once

class ProtocolForm;
namespace wire
{
struct Packet;
}

void OnHandStart(ProtocolForm& f, const wire::Packet& p); // command 1

inline constexpr int MaxDealtCards = 14; // what the hand sort holds
inline constexpr int MaxCardId = 127;
