#include "audio/SoundPlayer.h"

#include "audio/SoundFiles.h"
#include "audio/WavHeader.h"

#include <QAudio>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

SoundPlayer::SoundPlayer(QObject* parent) : QObject(parent) {}

SoundPlayer::~SoundPlayer()
{
    if (output_)
        output_->stop();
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
    if (isDeviceOpen())
        return;
    if (qEnvironmentVariable("TOLVANE_NO_SOUND") == QLatin1String("1")) {
        SoundOn = false;
        return;
    }
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        SoundOn = false;
        return;
    }
    device_ = device;
    devices_ = new QMediaDevices(this);
    connect(devices_, &QMediaDevices::audioOutputsChanged, this, &SoundPlayer::outputsChanged);
}

void SoundPlayer::PlaySound(const QString& path, bool loop)
{
    dropCurrent();
    // Checked here rather than left to the output, so that a missing file is silent at once and
    // the record below means the same with or without a device.
    if (path.isEmpty() || !ReadWavHeader(path))
        return;
    current_ = CurrentSound{path, loop, false, 0};
    if (isDeviceOpen()) {
        output_ = new QSoundEffect(device_, this);
        connect(output_, &QSoundEffect::statusChanged, this, [this, effect = output_] {
            // A file the header check let through but the decoder refused: still only a file
            // that cannot be loaded, so the device stays in use.
            if (effect == output_ && effect->status() == QSoundEffect::Error) {
                output_ = nullptr;
                effect->deleteLater();
                current_ = {};
            }
        });
        output_->setSource(QUrl::fromLocalFile(path));
        output_->setLoopCount(loop ? int(QSoundEffect::Infinite) : 1);
        output_->setVolume(1.0f);
        output_->play(); // waits for the sample to load without blocking
    }
    emit started(path, loop);
}

void SoundPlayer::StopSound()
{
    if (!hasSound() || current_.stopped)
        return;
    current_.stopped = true;
    // QSoundEffect starts from the beginning on its next play, which is the rewind.
    if (output_)
        output_->stop();
    emit stopped(current_.path);
}

void SoundPlayer::SetSoundVolume(int v)
{
    if (!hasSound() || v < 0 || v > 3000)
        return;
    current_.volume = v - 3000;
    if (output_) {
        const float decibels = float(current_.volume) / 100.0f;
        output_->setVolume(
            QAudio::convertVolume(decibels, QAudio::DecibelVolumeScale, QAudio::LinearVolumeScale));
    }
}

void SoundPlayer::dropCurrent()
{
    StopSound();
    if (output_) {
        // Deleted later: the effect may be inside one of its own signals right now.
        output_->disconnect(this);
        output_->deleteLater();
        output_ = nullptr;
    }
    current_ = {};
}

void SoundPlayer::deviceFailed()
{
    SoundOn = false;
    if (output_) {
        output_->stop();
        output_->disconnect(this);
        output_->deleteLater();
        output_ = nullptr;
    }
    device_ = QAudioDevice();
    if (devices_) {
        devices_->deleteLater();
        devices_ = nullptr;
    }
}

void SoundPlayer::outputsChanged()
{
    if (!QMediaDevices::audioOutputs().contains(device_))
        deviceFailed();
}
