// The own play as plain data: reading the selection from the hand, judging it against the table,
// building its message, and taking played slots out of the hand. Nothing here touches a window.
#pragma once

#include "play/Namespace.h"
#include "rules/rules.h"
#include "table/Forward.h"
#include "wire/ClientMessages.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tolvane::play
{

inline constexpr int MaxPlayCards = 27; // the selection buffer

struct SelectedCard {
    rules::CardWord Word;
    int Picture; // the cardImage0 element showing it
    int Slot;    // its slot in the own hand
};

// The cards of the slots standing raised (raised[k] for slot k), in hand order.
std::vector<SelectedCard> ReadSelection(const SeatRecord& own, const std::vector<bool>& raised);
// The combination type the selection makes when it may go on the table now (any combination
// leads; otherwise it must beat the last play); nothing when it may not.
std::optional<int> JudgeSelection(const std::vector<SelectedCard>& selection, const TableState& t);
// PlayOrPass (7) for the selection played as type (at most five cards make a combination).
wire::PlayOrPass EncodeSelection(const std::vector<SelectedCard>& selection, int type,
                                 std::uint8_t seatFlag);
// Takes the given slots out of the hand; the rest close up in their order. Slots outside the
// hand are skipped.
void RemoveSlots(SeatRecord& own, const std::vector<int>& gone);

} // namespace tolvane::play
