// The table window with the sound player, its switches and the sound-settings window.
#pragma once

#include "audio/SettingsState.h"
#include "audio/SoundPlayer.h"
#include "table/TableForm.h"

class SettingsWindow;

class AudioForm : public TableForm
{
public:
    using TableForm::TableForm;

    SoundPlayer Sound;                // Mod_Sound: the one current sound and the switches
    SettingsState Settings;           // second table cloth, toggles pending in VosSet
    SettingsWindow* VosSet = nullptr; // sound settings, created by the MainForm constructor
};
