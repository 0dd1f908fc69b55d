// Where every table control stands, and the rules that place cards, fans and the clock.
// Design coordinates of a 1024 x 768 table, multiplied by the layout scale.
#pragma once

#include "table/Namespace.h"

#include <cmath>

namespace tolvane::table
{

class TableForm;

// The nine-part Skin frame around the table area and the title-bar controls, for a window
// larger than the table.
// A length on the screen, to the nearest pixel.
inline int RoundedPx(double value)
{
    return int(std::lround(value));
}

void PaintWindowFrame(TableForm& f);
// Avatars, button row, names, location frame, ready marks and finishing labels.
void BuildPlayerPanels(TableForm& f);
// Clock, turn buttons, card images, fans, bubbles, message lines, chat box and the web-view
// frame; also the play anchors, hand base line and own card size of an empty new hand.
void BuildPlayArea(TableForm& f);
// The n own cards in hand order (slot i shown by cardImage0(Seats[0].HandPicture[i])), on the
// hand base line, shown and in front; afterDeal selects the deal's spacing, otherwise the
// spacing after an own play by the number of cards left.
void PlaceOwnHand(TableForm& f, int n, bool afterDeal);
// The n own cards just played, shown by the cardImage0 elements listed (in the play's order),
// at the own play anchor.
void PlaceOwnPlayedCards(TableForm& f, const int* elements, int n);
// Position 1..3 played n cards shown by cardImage1..3 elements first .. first+n-1: sets the
// position's PlayAnchorX by n and lays the cards out. Faces are the caller's.
void PlacePlayedCards(TableForm& f, int position, int first, int n);
// The PlayAnchorX PlacePlayedCards gives position 1..3 for n cards at layout scale x.
int PlayedCardsAnchorX(int position, int n, double x);
// The fan of backs of position 1..3 for count cards (hidden at 0).
void PlaceFan(TableForm& f, int position, int count);
// The play, hint and pass buttons in one row from the design's x 400, 1.3 button widths apart:
// pass, hint, play; without the pass (a lead) hint and play take the first two places. Showing
// them is the caller's.
void PlaceTurnButtons(TableForm& f, bool withPass);
inline constexpr int TurnButtonsLeft = 400;
inline constexpr int TurnButtonTop = 470;
inline constexpr int TurnButtonWidth = 60;
inline constexpr int TurnButtonHeight = 40;
// The countdown clock and its number beside the position to act, brought to the front; showing
// them is the caller's.
void PlaceCountdownClock(TableForm& f, int position);

} // namespace tolvane::table
