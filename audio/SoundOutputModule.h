// What the sound-output module (audio/soundoutput/, built as a shared module beside the program)
// gives the sound player. The player loads it when it first opens the sound device, so a client
// with its sound off never maps Qt Multimedia and the sound libraries under it.
#pragma once

#include "audio/Namespace.h"

#include <functional>

class QObject;
class QString;

namespace tolvane::audio
{

struct SoundOutputModule {
    // Opens the default audio output as a child of owner; lost() follows when that output leaves
    // the system's list. Null without an output.
    QObject* (*open)(QObject* owner, std::function<void()> lost);
    // Starts the file on the device, once or looped, at full volume; failed(sound) follows when
    // the decoder refuses it. The sound is a child of the device.
    QObject* (*play)(QObject* device, const QString& path, bool loop,
                     std::function<void(QObject* sound)> failed);
    void (*stop)(QObject* sound);
    // 0..1, linear.
    void (*setVolume)(QObject* sound, float volume);
};

// The name of the module's one exported function, which returns its SoundOutputModule.
inline constexpr char SoundOutputModuleEntry[] = "TolvaneSoundOutputModule";
inline constexpr char SoundOutputModuleFile[] = "tolvane_soundoutput.so";

} // namespace tolvane::audio
