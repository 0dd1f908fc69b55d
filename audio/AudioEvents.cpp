#include "audio/AudioEvents.h"

#include "audio/AudioForm.h"
#include "audio/SettingsWindow.h"
#include "audio/SoundSettings.h"

void ConnectAudioEvents(AudioForm& f)
{
    AudioForm* form = &f;
    SettingsWindow* w = f.VosSet;
    for (int i = 0; i < 4; ++i)
        QObject::connect(w->Command2(i), &platform::ImageControl::Click, form,
                         [form, i] { SettingsToggleClick(*form, i); });
    for (int i = 0; i < 2; ++i)
        QObject::connect(w->Command1(i), &platform::ImageControl::Click, form,
                         [form, i] { SettingsButtonClick(*form, i); });
    QObject::connect(w, &SettingsWindow::CloseRequested, form,
                     [form] { SettingsButtonClick(*form, SettingsWindow::Cancel); });
}
