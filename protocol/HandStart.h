// The start of a hand: the hall is told, the own hand is dealt and sorted, the other hands shown
// as fans of backs.
#pragma once

#include "audio/Forward.h"
#include "lobby/Forward.h"
#include "protocol/Namespace.h"
#include "rules/rules.h"
#include "table/Forward.h"
#include "wire/HandlerStatus.h"

#include <array>
#include <vector>

namespace wire
{
struct Packet;
struct HandStart;
} // namespace wire

namespace tolvane::protocol
{

inline constexpr int MaxDealtCards = 14; // what the hand sort holds
inline constexpr int MaxCardId = 127;

// What a deal shows: the own cards as dealt, then moved to the hand sort's order.
struct DealView {
    int Count = 0;
    std::array<rules::CardWord, MaxDealtCards> Dealt{};
    std::array<rules::CardWord, MaxDealtCards> Sorted{};
    std::vector<int> From; // slot k takes the height of slot From[k]; empty: left as dealt
};

// HandStart (1) on the records: the table between hands, the own hand dealt and sorted, the other
// seats' counts; a deal that breaks the protocol changes nothing. The dispatcher then tells the
// hall (TellHallOfDeal), closes the chat window and the last board, and deals (ShowDeal).
wire::HandlerStatus DecideHandStart(TableState& t, PumpState& pump, double scaleX, double scaleY,
                                    const wire::Packet& p, DealView& view);
// What a deal asks outside the table: the hall is told; an open exit question stays, now
// warning that leaving costs the hand.
void TellHallOfDeal(LobbyLinkState& hall, ExitWindow& exitWindow, bool spectator);
// The deal on the table's controls: what needs neither hall nor chat (a replay deals with it).
void ShowDeal(AudioParts& audio, TableForm& f, const DealView& view);
// At most MaxDealtCards own cards, each of an id up to MaxCardId; no other seat with more cards
// than a hand holds.
bool DealIsValid(const wire::HandStart& m);

} // namespace tolvane::protocol
