// The start of a hand: the lobby is told, the own hand is dealt and sorted, the other hands shown
// as fans of backs.
#pragma once

#include "wire/HandlerStatus.h"

struct AudioParts;
struct ChatParts;
struct LobbyParts;
class TableForm;
namespace wire
{
struct Packet;
struct HandStart;
} // namespace wire

// HandStart (1): a deal that breaks the protocol changes nothing.
wire::HandlerStatus OnHandStart(LobbyParts& lobby, ChatParts& chat, AudioParts& audio, TableForm& f,
                                const wire::Packet& p);
// At most MaxDealtCards own cards, each of an id up to MaxCardId; no other seat with more cards
// than a hand holds.
bool DealIsValid(const wire::HandStart& m);

inline constexpr int MaxDealtCards = 14; // what the hand sort holds
inline constexpr int MaxCardId = 127;
