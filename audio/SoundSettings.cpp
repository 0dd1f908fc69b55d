#include "audio/Namespace.h"
#include "audio/SoundSettings.h"

#include "audio/AudioParts.h"
#include "audio/SettingsWindow.h"
#include "table/PictureDisplay.h"
#include "table/PictureTables.h"
#include "table/SidePlaces.h"
#include "table/TableForm.h"

namespace tolvane::audio
{

namespace
{

// DialogButtonPics entries.
constexpr int OkPicture = 0;
constexpr int CancelPicture = 2;
constexpr int TurnOffPicture = 4; // shown while a sound switch is on
constexpr int TurnOnPicture = 5;
constexpr int BluePicture = 6; // offered while the green cloth shows
constexpr int GreenPicture = 7;

void ShowDialogPicture(TableForm& f, platform::ImageControl* control, int entry)
{
    ShowResourcePicture(control, PictureIdOf(f.Pictures.DialogButtonPics[std::size_t(entry)]));
}

void ShowTogglePicture(AudioParts& audio, TableForm& f, int i)
{
    const SoundPlayer& s = audio.Sound;
    int entry = 0;
    switch (i) {
    case SettingsWindow::Music:
        entry = s.MusicOn ? TurnOffPicture : TurnOnPicture;
        break;
    case SettingsWindow::Effects:
        entry = s.EffectsOn ? TurnOffPicture : TurnOnPicture;
        break;
    case SettingsWindow::Alert:
        entry = s.SoundOn ? TurnOffPicture : TurnOnPicture;
        break;
    case SettingsWindow::Background:
        entry = audio.Settings.BackgroundAlt ? GreenPicture : BluePicture;
        break;
    default:
        return;
    }
    ShowDialogPicture(f, audio.VosSet->Command2(i), entry);
}

// One inversion of toggle i, with what it sets off; a click and a cancel both use it.
void ApplyToggle(AudioParts& audio, TableForm& f, int i)
{
    SoundPlayer& s = audio.Sound;
    switch (i) {
    case SettingsWindow::Music:
        if (s.MusicOn) {
            s.MusicOn = false;
            // The one current sound, whatever it is: a card click may have ended the loop.
            s.StopSound();
        } else {
            s.MusicOn = true;
            s.PlaySound(s.MusicSounds[SoundPlayer::BackgroundMusic], true);
            s.SetSoundVolume(3000);
        }
        break;
    case SettingsWindow::Effects:
        s.EffectsOn = !s.EffectsOn;
        break;
    case SettingsWindow::Alert:
        s.SoundOn = !s.SoundOn;
        break;
    case SettingsWindow::Background:
        audio.Settings.BackgroundAlt = !audio.Settings.BackgroundAlt;
        PaintTableBackground(audio, f);
        break;
    default:
        return;
    }
    ShowTogglePicture(audio, f, i);
}

void ClearPending(AudioParts& audio)
{
    audio.Settings.PendingToggle.fill(false);
}

} // namespace

void ToggleSettingsWindow(AudioParts& audio, TableForm& f)
{
    SettingsWindow* w = audio.VosSet;
    if (w == nullptr)
        return;
    if (w->isVisible()) {
        w->hide();
        return;
    }
    LoadSettingsWindow(audio, f);
    w->move(SettingsPlace(f, w->size()));
    w->show();
    w->raise();
}

void LoadSettingsWindow(AudioParts& audio, TableForm& f)
{
    SettingsWindow* w = audio.VosSet;
    if (w == nullptr)
        return;
    static const char* const captions[4] = {"settings_music", "settings_effects", "settings_alert",
                                            "settings_background"};
    for (int i = 0; i < 4; ++i) {
        const QPixmap caption = LoadDesignPicture(QLatin1String(captions[i]));
        if (!caption.isNull())
            w->Image1(i)->SetPicture(caption);
        ShowTogglePicture(audio, f, i);
    }
    ShowDialogPicture(f, w->Command1(SettingsWindow::Ok), OkPicture);
    ShowDialogPicture(f, w->Command1(SettingsWindow::Cancel), CancelPicture);
    ClearPending(audio);
}

void SettingsToggleClick(AudioParts& audio, TableForm& f, int i)
{
    if (audio.VosSet == nullptr || i < 0 || i > 3)
        return;
    bool& pending = audio.Settings.PendingToggle[std::size_t(i)];
    pending = !pending;
    ApplyToggle(audio, f, i);
}

void SettingsButtonClick(AudioParts& audio, TableForm& f, int i)
{
    if (audio.VosSet == nullptr || (i != SettingsWindow::Ok && i != SettingsWindow::Cancel))
        return;
    audio.VosSet->hide();
    if (i == SettingsWindow::Cancel) {
        // The background reverts at both layouts: cancel gives back the opening state.
        for (int k = 0; k < 4; ++k)
            if (audio.Settings.PendingToggle[std::size_t(k)])
                ApplyToggle(audio, f, k);
    }
    ClearPending(audio);
}

void PaintTableBackground(AudioParts& audio, TableForm& f)
{
    const bool large = f.LayoutScaleX == 1.0;
    QString name = QLatin1String(large ? "table_large" : "table_small");
    if (audio.Settings.BackgroundAlt)
        name += QLatin1String("_blue");
    const QPixmap cloth = LoadDesignPicture(name);
    if (cloth.isNull())
        return;
    f.Pic1->ClearPicture();
    f.Pic1->PaintPicture(cloth, QRect(QPoint(0, 0), cloth.deviceIndependentSize().toSize()));
}

} // namespace tolvane::audio
