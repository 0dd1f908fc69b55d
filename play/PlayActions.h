// What the pump and the buttons ask of the own hand.
#pragma once

class PlayForm;

// Plays the raised cards of the own hand if they beat the last play.
void SubmitPlay(PlayForm& f);
// Raises the lowest group of the own hand (leading).
void RunLeadHint(PlayForm& f);
// The table's keyboard handler (F1 hides, Escape opens the exit window, ...).
void OnTableKeyDown(PlayForm& f, int keyCode, int shift);

inline constexpr int KeyEscape = 27;
inline constexpr int KeyF1 = 112;
