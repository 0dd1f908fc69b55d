// The card images a position has on the table in the current and the previous trick.
#pragma once

#include "play/Namespace.h"
#include "table/Forward.h"

#include <array>
#include <cstdint>

namespace tolvane::play
{

using TableCardColumn = std::array<std::int16_t, 34>; // 0..32 image indices, 33 the count

inline constexpr int TableCardCountRow = 33;

// Number of listed entries, cut to 0..33.
int ListedCount(const TableCardColumn& column);
// Hides (or shows and raises) the images of position's array listed in column; entries outside
// 0..32 are skipped.
void HideListedCards(TableForm& f, int position, const TableCardColumn& column);
void ShowListedCards(TableForm& f, int position, const TableCardColumn& column);
// The position has played its last card: its finishing-order mark (first, second, third) shows
// and the count moves on; from the fourth on nothing shows.
void MarkFinished(TableForm& f, int position);
// The record side of MarkFinished: the order (0 first .. 2 third) the position's mark shows, or
// -1 when none does; the count moves on.
int TakeFinishOrder(std::int16_t& finishCount);
// The view side: the mark of order at position.
void ShowFinishMark(TableForm& f, int position, int order);

} // namespace tolvane::play
