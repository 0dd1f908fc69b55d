// Qt Multimedia behind the sound player: QSoundEffect on the default audio output (PulseAudio in
// Debian's Qt 6.4), and QMediaDevices watching for that output to go away.
#include "audio/Namespace.h"
#include "audio/SoundOutputModule.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace tolvane::audio
{

namespace
{

class OutputDevice : public QObject
{
public:
    OutputDevice(const QAudioDevice& device, QObject* owner, std::function<void()> lost)
        : QObject(owner), device_(device), devices_(this)
    {
        connect(&devices_, &QMediaDevices::audioOutputsChanged, this, [this, lost] {
            if (!QMediaDevices::audioOutputs().contains(device_))
                lost();
        });
    }
    const QAudioDevice& device() const { return device_; }

private:
    QAudioDevice device_;
    QMediaDevices devices_;
};

QObject* Open(QObject* owner, std::function<void()> lost)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return nullptr;
    return new OutputDevice(device, owner, std::move(lost));
}

QObject* Play(QObject* device, const QString& path, bool loop,
              std::function<void(QObject* sound)> failed)
{
    auto* output = static_cast<OutputDevice*>(device);
    auto* effect = new QSoundEffect(output->device(), output);
    QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect, failed] {
        if (effect->status() == QSoundEffect::Error)
            failed(effect);
    });
    effect->setSource(QUrl::fromLocalFile(path));
    effect->setLoopCount(loop ? int(QSoundEffect::Infinite) : 1);
    effect->setVolume(1.0f);
    effect->play(); // waits for the sample to load without blocking
    return effect;
}

void Stop(QObject* sound)
{
    static_cast<QSoundEffect*>(sound)->stop();
}

void SetVolume(QObject* sound, float volume)
{
    static_cast<QSoundEffect*>(sound)->setVolume(volume);
}

const SoundOutputModule Module{&Open, &Play, &Stop, &SetVolume};

} // namespace

// The loader calls every entry by one type, so this one has it exactly.
extern "C" Q_DECL_EXPORT const void* TolvaneSoundOutputModule()
{
    return &Module;
}

} // namespace tolvane::audio
