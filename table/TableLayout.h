// Where every table control stands, and the rules that place cards, fans and the clock.
// Design coordinates of a 1024 x 768 table, multiplied by the layout scale.
#pragma once

class MainForm;

void PaintWindowFrame(MainForm& f);
void BuildPlayerPanels(MainForm& f);
void BuildPlayArea(MainForm& f);
// The n own cards in hand order; afterDeal selects the deal's spacing, otherwise the spacing
// after an own play by the number of cards left.
void PlaceOwnHand(MainForm& f, int n, bool afterDeal);
// The n own cards just played, cardImage0 elements first .. first+n-1, at the own play anchor.
void PlaceOwnPlayedCards(MainForm& f, int first, int n);
// Position 1..3 played n cards shown by cardImage1..3 elements first .. first+n-1.
void PlacePlayedCards(MainForm& f, int position, int first, int n);
// The fan of backs of position 1..3 for count cards (hidden at 0).
void PlaceFan(MainForm& f, int position, int count);
// The countdown clock and its number beside the position to act.
void PlaceCountdownClock(MainForm& f, int position);
