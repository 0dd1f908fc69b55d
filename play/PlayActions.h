// What the pump and the buttons ask of the own hand.
#pragma once

#include <vector>

struct SelectedCard;

struct LobbyParts;
struct PlayParts;
class TableForm;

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
// The table's keyboard handler (F1 hides, Escape opens the exit window, ...).
void OnTableKeyDown(PlayParts& play, LobbyParts& lobby, TableForm& f, int keyCode, int shift);

inline constexpr int KeyEscape = 27;
inline constexpr int KeyF1 = 112;
