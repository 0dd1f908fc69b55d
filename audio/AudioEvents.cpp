/*
 * Wires the settings window's controls to the handlers in SoundSettings. Each of the four toggles
 * goes to SettingsToggleClick with its row, OK and cancel go to SettingsButtonClick, and any other
 * close takes the cancel path.
 */
#include "audio/Namespace.h"
#include "audio/AudioEvents.h"

#include "audio/AudioParts.h"
#include "audio/SettingsWindow.h"
#include "audio/SoundSettings.h"
#include "table/TableForm.h"

namespace tolvane::audio
{

void ConnectAudioEvents(AudioParts& audio, TableForm& f)
{
    AudioParts* a = &audio;
    TableForm* form = &f;
    SettingsWindow* w = audio.VosSet;
    for (int i = 0; i < 4; ++i)
        QObject::connect(w->Command2(i), &platform::ImageControl::Click, form,
                         [a, form, i] { SettingsToggleClick(*a, *form, i); });
    for (int i = 0; i < 2; ++i)
        QObject::connect(w->Command1(i), &platform::ImageControl::Click, form,
                         [a, form, i] { SettingsButtonClick(*a, *form, i); });
    // A close by the title's × or by the desktop reverts the pending toggles, just as cancel does.
    QObject::connect(w, &SettingsWindow::CloseRequested, form,
                     [a, form] { SettingsButtonClick(*a, *form, SettingsWindow::Cancel); });
}

} // namespace tolvane::audio
