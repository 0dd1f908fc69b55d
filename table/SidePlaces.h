// Where the side windows (chat, phrases, settings, history) stand over the table: on the felt,
// clear of the own hand, the turn buttons, the button row and the phrase frame, so that a window
// left open never hides a card the user must see or a button the user must press. Each place is
// on the screen, offset by where the table stands, so it moves with a dragged table.
#pragma once

#include "table/Namespace.h"

#include <QPoint>
#include <QSize>

namespace tolvane::table
{

class TableForm;

// The felt's bottom-left corner, left of the own hand, above the own avatar: the chat and the
// phrase windows. Their width is limited by the hand's left edge (ChatPlaceWidth).
QPoint ChatPlace(const TableForm& f, QSize size);
int ChatPlaceWidth(const TableForm& f, int wanted);
// The felt's top-right corner under the top bar: the settings window.
QPoint SettingsPlace(const TableForm& f, QSize size);
// Centred across the table under the top bar, ending above the turn buttons: the hero board.
// HistoryPlaceHeight is the most the board may be tall there.
QPoint HistoryPlace(const TableForm& f, QSize size);
int HistoryPlaceHeight(const TableForm& f, int wanted);

} // namespace tolvane::table
