// What a screen reader (Orca over AT-SPI) hears of the table: names and roles for the table's
// picture controls, worked out from the table's records when asked, so no handler has to keep
// them up to date: a hand card reads as the card ("红桃 K"), a seat as nickname, coins and
// cards left, a card on the table as what was played and by whom, the turn buttons and the
// button row by their words. Labels and lists read their own text.
#pragma once

#include "table/Namespace.h"

#include <QString>

class QWidget;

namespace tolvane::table
{

class TableForm;

// Names the window's text controls (the picture controls are named as they are asked for).
void InstallTableAccessibility(TableForm& f);

// "红桃 K", "方块 10", "大王"; the card back and unknown codes "牌背". code: card picture code
// (suit row * 16 + face rank).
QString CardName(int faceCode);

// The own turn or the continue countdown has begun: the clock announces it.
enum class CountdownKind { OwnTurn, Continue };
void AnnounceCountdown(TableForm& f, CountdownKind kind);

} // namespace tolvane::table
