#pragma once

#include "audio/Namespace.h"

#include <QObject>
#include <QString>
#include <array>

namespace tolvane::audio
{

// Mod_Sound: the client's one sound player. It holds exactly one current sound; starting a sound
// stops and drops the previous one, so sounds never overlap and any effect ends the background
// loop. Everything runs on the GUI thread; playback is asynchronous and nothing here waits on it.
//
// The current sound is kept as a record apart from the audio output, so it behaves the same with
// or without a device: with no device (or after a device error) the player still tracks which
// sound is current, looping, stopped and at what volume, but nothing is heard. Callers gate their
// sounds on the switches; the player itself never reads them.
//
// Output: QSoundEffect on the default audio output (PulseAudio in Debian's Qt 6.4, so a PulseAudio
// or PipeWire server must run to hear anything), in the module tolvane_soundoutput.so beside the
// program (audio/SoundOutputModule.h), loaded when the device is first opened; without the module
// the player behaves as without a device. An output that leaves the system's list counts as a
// device failure and clears SoundOn; a sound server that dies mid-run is not reported by Qt, and
// the player then just stays silent.
//
// Environment: TOLVANE_NO_SOUND=1 makes OpenSound fail as on a machine without a sound card
// (SoundOn cleared, nothing heard) — for tests and demos that must stay quiet.
class SoundPlayer : public QObject
{
    Q_OBJECT

public:
    // Entries of MusicSounds.
    static constexpr int BackgroundMusic = 1;
    static constexpr int AlertSound = 6;

    explicit SoundPlayer(QObject* parent = nullptr);
    ~SoundPlayer() override;

    // The switches of the settings window. MusicOn: the background loop; EffectsOn: card, play,
    // deal and result sounds; SoundOn: the countdown alert, and false for the rest of the run
    // once the sound device has failed. All start true.
    bool MusicOn = true;
    bool EffectsOn = true;
    bool SoundOn = true;

    // Filled by BuildSoundTables: entry 1 the background loop, entry 6 the countdown alert.
    std::array<QString, 7> MusicSounds;
    // The folder of the spoken chat phrases, ending in "/".
    QString VoiceFolder;

    // "<programDir>/../common/<file>", e.g. SoundPath(dir, SoundFiles::CardSelect).
    static QString SoundPath(const QString& programDir, const QString& file);

    // Fills MusicSounds and VoiceFolder from the program's directory.
    void BuildSoundTables(const QString& programDir);

    // Opens the default audio output. Without one (no sound card, no sound server, or
    // TOLVANE_NO_SOUND=1) it clears SoundOn and the player stays silent.
    void OpenSound();

    // Stops and drops the current sound, then plays the WAV file at `path` once or looped. A file
    // that is missing or not a playable WAV plays nothing (the previous sound is stopped all the
    // same) and leaves no current sound. Starts at full volume.
    void PlaySound(const QString& path, bool loop);

    // Stops the current sound and rewinds it; it stays current (SetSoundVolume still applies).
    void StopSound();

    // Sets the current sound's volume to v − 3000 hundredths of a dB: 3000 is full volume, 0 is
    // −30 dB. Outside 0..3000, or with no current sound, nothing changes.
    void SetSoundVolume(int v);

    // What the player holds, for the callers' tests.
    bool HasSound() const { return !current_.path.isEmpty(); }
    QString CurrentPath() const { return current_.path; }
    bool IsLooping() const { return current_.loop; }
    bool IsStopped() const { return current_.stopped; }
    int Volume() const { return current_.volume; } // hundredths of a dB, 0 = full volume
    bool IsDeviceOpen() const { return device_ != nullptr; }

signals:
    // A sound became current (emitted after the file was found playable).
    void Started(const QString& path, bool loop);
    // The current sound was stopped, by StopSound or by the next PlaySound.
    void Stopped(const QString& path);

private:
    struct CurrentSound {
        QString path;
        bool loop = false;
        bool stopped = false;
        int volume = 0;
    };

    void DropCurrent();
    void DeviceFailed();

    QObject* device_ = nullptr; // the module's open output; it watches for the output going away
    QObject* output_ = nullptr; // the audible side of current_, only while a device is open
    CurrentSound current_;
};

} // namespace tolvane::audio
