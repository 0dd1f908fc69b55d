// The card and button sounds, each gated on the effects switch.
#pragma once

struct AudioParts;

// Plays file (relative to "<program dir>/../common/", see audio/SoundFiles.h) once at full
// volume when effects are on.
void PlayEffect(AudioParts& audio, const char* file);
