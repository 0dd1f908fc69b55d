/*
 * Plays a one-shot card or button sound from the data directory when effects are on, then sets the
 * sound volume to 3000.
 */
#include "play/Namespace.h"
#include "play/PlaySound.h"

#include "audio/AudioParts.h"
#include "platform/ProgramDir.h"

namespace tolvane::play
{

void PlayEffect(AudioParts& audio, const char* file)
{
    if (!audio.Sound.EffectsOn)
        return;
    audio.Sound.PlaySound(SoundPlayer::SoundPath(platform::DataDirectory(), QLatin1String(file)),
                          false);
    audio.Sound.SetSoundVolume(3000);
}

} // namespace tolvane::play
