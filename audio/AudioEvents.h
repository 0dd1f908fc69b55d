// Connects the sound-settings window's events to its handlers; called once by app when it puts
// the client together.
#pragma once

struct AudioParts;
class TableForm;

void ConnectAudioEvents(AudioParts& audio, TableForm& f);
