#include "audio/Namespace.h"
#include "audio/SoundPlayer.h"

#include "audio/SoundFiles.h"
#include "audio/SoundOutputModule.h"
#include "audio/WavHeader.h"
#include "platform/ModuleLoader.h"

#include <cmath>

namespace tolvane::audio
{

namespace
{

// Nothing when the module is missing or broken.
const SoundOutputModule* LoadSoundOutputModule()
{
    return static_cast<const SoundOutputModule*>(
        platform::LoadModule(QString(), SoundOutputModuleFile, SoundOutputModuleEntry));
}

} // namespace

SoundPlayer::SoundPlayer(QObject* parent) : QObject(parent) {}

SoundPlayer::~SoundPlayer()
{
    if (output_)
        LoadSoundOutputModule()->stop(output_);
}

QString SoundPlayer::SoundPath(const QString& programDir, const QString& file)
{
    return programDir + QStringLiteral("/../common/") + file;
}

void SoundPlayer::BuildSoundTables(const QString& programDir)
{
    MusicSounds[BackgroundMusic] = SoundPath(programDir, QLatin1String(SoundFiles::Background));
    MusicSounds[AlertSound] = SoundPath(programDir, QLatin1String(SoundFiles::CountdownAlert));
    VoiceFolder = SoundPath(programDir, QStringLiteral("tianjin/"));
}

void SoundPlayer::OpenSound()
{
    if (IsDeviceOpen())
        return;
    if (qEnvironmentVariable("TOLVANE_NO_SOUND") == QLatin1String("1")) {
        SoundOn = false;
        return;
    }
    const SoundOutputModule* module = LoadSoundOutputModule();
    device_ = module ? module->open(this, [this] { DeviceFailed(); }) : nullptr;
    if (device_ == nullptr)
        SoundOn = false;
}

void SoundPlayer::PlaySound(const QString& path, bool loop)
{
    DropCurrent();
    // Checked here rather than left to the output, so that a missing file is silent at once and
    // the record below means the same with or without a device.
    if (path.isEmpty() || !ReadWavHeader(path))
        return;
    current_ = CurrentSound{path, loop, false, 0};
    if (IsDeviceOpen()) {
        // A file the header check let through but the decoder refused: still only a file that
        // cannot be loaded, so the device stays in use.
        output_ = LoadSoundOutputModule()->play(device_, path, loop, [this](QObject* sound) {
            if (sound == output_) {
                output_ = nullptr;
                sound->deleteLater();
                current_ = {};
            }
        });
    }
    emit Started(path, loop);
}

void SoundPlayer::StopSound()
{
    if (!HasSound() || current_.stopped)
        return;
    current_.stopped = true;
    // The output starts from the beginning on its next play, which is the rewind.
    if (output_)
        LoadSoundOutputModule()->stop(output_);
    emit Stopped(current_.path);
}

void SoundPlayer::SetSoundVolume(int v)
{
    if (!HasSound() || v < 0 || v > 3000)
        return;
    current_.volume = v - 3000;
    if (output_) {
        const double decibels = current_.volume / 100.0;
        LoadSoundOutputModule()->setVolume(output_, float(std::pow(10.0, decibels / 20.0)));
    }
}

void SoundPlayer::DropCurrent()
{
    StopSound();
    if (output_) {
        // Deleted later: the output may be inside one of its own signals right now.
        output_->deleteLater();
        output_ = nullptr;
    }
    current_ = {};
}

void SoundPlayer::DeviceFailed()
{
    SoundOn = false;
    if (output_) {
        LoadSoundOutputModule()->stop(output_);
        output_ = nullptr;
    }
    if (device_) {
        device_->deleteLater(); // takes its outputs along; it may be inside its own signal
        device_ = nullptr;
    }
}

} // namespace tolvane::audio
