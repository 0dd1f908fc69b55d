// What the pump and the buttons ask of the own hand.
#pragma once

#include "play/Namespace.h"
#include "table/Forward.h"

#include <vector>

namespace tolvane::play
{

struct SelectedCard;

struct PlayParts;

// Plays the raised cards of the own hand if they beat the last play: the selection is read,
// judged and encoded first (play/PlaySelection.h); an illegal one shows the notice, and while the
// turn's play is on its way nothing changes.
void SubmitPlay(PlayParts& play, TableForm& f);
// The view and records of a judged play: the message queued, the countdown and turn buttons
// away, the cards on the own place, the hand closed up.
void PlayOwnSelection(PlayParts& play, TableForm& f, const std::vector<SelectedCard>& selection,
                      int type);
// Raises the lowest group of the own hand (leading).
void RunLeadHint(TableForm& f);
// What a key of the table asks of the hall's side, which play does not reach: app carries it out.
enum class TableKeyIntent { None, ToggleExitWindow, HideHall };
// The table's keyboard handler: F1 hides the table (and asks for the hall to go too), Escape asks
// for the exit window.
TableKeyIntent OnTableKeyDown(PlayParts& play, TableForm& f, int keyCode, int shift);

inline constexpr int KeyEscape = 27;
inline constexpr int KeyF1 = 112;

} // namespace tolvane::play
