// Connects the sound-settings window's events to its handlers; called once by the MainForm
// constructor.
#pragma once

class AudioForm;

void ConnectAudioEvents(AudioForm& f);
