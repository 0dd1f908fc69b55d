// What the sound-settings window VosSet does: each toggle acts at its click, cancel undoes the
// toggles clicked an odd number of times since the window opened, OK keeps them.
#pragma once

#include "audio/Namespace.h"
#include "table/Forward.h"

namespace tolvane::audio
{

struct AudioParts;

// AnNiu(3): hides VosSet when it is showing, otherwise loads and shows it near the bottom-right
// corner of the table window.
void ToggleSettingsWindow(AudioParts& audio, TableForm& f);

// The window's load step, run at every opening: button pictures for the switches as they are
// now, no toggle pending.
void LoadSettingsWindow(AudioParts& audio, TableForm& f);

// Command2(i): toggle i (SettingsWindow::Music .. Background) at once.
void SettingsToggleClick(AudioParts& audio, TableForm& f, int i);

// Command1(i): OK (SettingsWindow::Ok) keeps the toggles, cancel reverts the pending ones;
// either hides the window. Closing it from its title bar is a cancel.
void SettingsButtonClick(AudioParts& audio, TableForm& f, int i);

// Pic1 shows the cloth BackgroundAlt chooses, at the current layout scale.
void PaintTableBackground(AudioParts& audio, TableForm& f);

} // namespace tolvane::audio
