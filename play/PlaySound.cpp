#include "play/PlaySound.h"

#include "platform/ProgramDir.h"
#include "play/PlayForm.h"

void PlayEffect(PlayForm& f, const char* file)
{
    if (!f.Sound.EffectsOn)
        return;
    f.Sound.PlaySound(SoundPlayer::SoundPath(platform::DataDirectory(), QLatin1String(file)),
                      false);
    f.Sound.SetSoundVolume(3000);
}
