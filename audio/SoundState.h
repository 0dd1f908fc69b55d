// The sound switches (all on at start).
#pragma once

struct SoundState {
    bool MusicOn = true;
    bool EffectsOn = true;
    bool SoundOn = true;
};
