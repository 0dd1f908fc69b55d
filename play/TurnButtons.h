// The Operation buttons: play, hint, pass, sort, previous trick, restore.
#pragma once

#include "audio/Forward.h"
#include "play/Namespace.h"
#include "play/TableCards.h"
#include "table/Forward.h"

namespace tolvane::play
{

struct PlayParts;
struct PlayState;

// What the start of the own turn shows: the own cards of the last trick go, the turn buttons
// come up.
struct OwnTurnView {
    TableCardColumn HidePrevious{};
    TableCardColumn HideCurrent{};
    enum class Buttons { None, Lead, All } Shown = Buttons::None;
};

void OnOperationClick(PlayParts& play, AudioParts& audio, TableForm& f, int index);
// The hint press: the lead hint, or the next candidate that beats the last play; with none the
// client passes by itself.
void OnHint(PlayParts& play, TableForm& f);
// Queues a pass for the own seat.
void QueuePass(TableForm& f);
// The own seat is to act (turn sub-type subType): its cards of the last trick move to the
// previous-trick record, the turn buttons come up (no pass for a lead, none at a hand's end) and
// the hint starts over.
void BeginOwnTurn(PlayParts& play, TableForm& f, int subType);
// The same in its two steps: the records, then the controls.
void DecideOwnTurn(TableState& t, PlayState& play, int subType, OwnTurnView& view);
void ShowOwnTurn(TableForm& f, const OwnTurnView& view);
// Timerformer: the previous trick's view ends.
void EndPreviousTrickView(TableForm& f);

enum OperationButton {
    PlayButton = 0,
    HintButton,
    PassButton,
    SortButton,
    LastTrickButton,
    RestoreButton
};

} // namespace tolvane::play
