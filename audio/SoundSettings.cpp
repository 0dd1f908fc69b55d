#include "audio/SoundSettings.h"

#include "audio/AudioForm.h"
#include "audio/SettingsWindow.h"
#include "table/PictureDisplay.h"
#include "table/PictureTables.h"

namespace
{

// DialogButtonPics entries.
constexpr int OkPicture = 0;
constexpr int CancelPicture = 2;
constexpr int TurnOffPicture = 4; // shown while a sound switch is on
constexpr int TurnOnPicture = 5;
constexpr int BluePicture = 6; // offered while the green cloth shows
constexpr int GreenPicture = 7;

void ShowDialogPicture(AudioForm& f, platform::ImageControl* control, int entry)
{
    ShowResourcePicture(control, PictureIdOf(f.Pictures.DialogButtonPics[std::size_t(entry)]));
}

void ShowTogglePicture(AudioForm& f, int i)
{
    const SoundPlayer& s = f.Sound;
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
        entry = f.Settings.BackgroundAlt ? GreenPicture : BluePicture;
        break;
    default:
        return;
    }
    ShowDialogPicture(f, f.VosSet->Command2(i), entry);
}

// One inversion of toggle i, with what it sets off; a click and a cancel both use it.
void ApplyToggle(AudioForm& f, int i)
{
    SoundPlayer& s = f.Sound;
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
        f.Settings.BackgroundAlt = !f.Settings.BackgroundAlt;
        PaintTableBackground(f);
        break;
    default:
        return;
    }
    ShowTogglePicture(f, i);
}

void ClearPending(AudioForm& f)
{
    f.Settings.PendingToggle.fill(false);
}

} // namespace

void ToggleSettingsWindow(AudioForm& f)
{
    SettingsWindow* w = f.VosSet;
    if (w == nullptr)
        return;
    if (w->isVisible()) {
        w->hide();
        return;
    }
    LoadSettingsWindow(f);
    // Near the table's bottom-right corner, above the button row.
    const QPoint corner = f.geometry().topLeft();
    w->move(corner.x() + qRound(f.width() - 1.1 * w->width()),
            corner.y() + qRound(f.height() - 1.35 * w->height()));
    w->show();
    w->raise();
}

void LoadSettingsWindow(AudioForm& f)
{
    SettingsWindow* w = f.VosSet;
    if (w == nullptr)
        return;
    static const char* const captions[4] = {"settings_music", "settings_effects", "settings_alert",
                                            "settings_background"};
    for (int i = 0; i < 4; ++i) {
        const QPixmap caption = LoadDesignPicture(QLatin1String(captions[i]));
        if (!caption.isNull())
            w->Image1(i)->SetPicture(caption);
        ShowTogglePicture(f, i);
    }
    ShowDialogPicture(f, w->Command1(SettingsWindow::Ok), OkPicture);
    ShowDialogPicture(f, w->Command1(SettingsWindow::Cancel), CancelPicture);
    ClearPending(f);
}

void SettingsToggleClick(AudioForm& f, int i)
{
    if (f.VosSet == nullptr || i < 0 || i > 3)
        return;
    bool& pending = f.Settings.PendingToggle[std::size_t(i)];
    pending = !pending;
    ApplyToggle(f, i);
}

void SettingsButtonClick(AudioForm& f, int i)
{
    if (f.VosSet == nullptr || (i != SettingsWindow::Ok && i != SettingsWindow::Cancel))
        return;
    f.VosSet->hide();
    if (i == SettingsWindow::Cancel) {
        // The background reverts at both layouts: cancel gives back the opening state.
        for (int k = 0; k < 4; ++k)
            if (f.Settings.PendingToggle[std::size_t(k)])
                ApplyToggle(f, k);
    }
    ClearPending(f);
}

void PaintTableBackground(AudioForm& f)
{
    const bool large = f.LayoutScaleX == 1.0;
    QString name = QLatin1String(large ? "table_large" : "table_small");
    if (f.Settings.BackgroundAlt)
        name += QLatin1String("_blue");
    const QPixmap cloth = LoadDesignPicture(name);
    if (cloth.isNull())
        return;
    f.Pic1->ClearPicture();
    f.Pic1->PaintPicture(cloth, QRect(QPoint(0, 0), cloth.deviceIndependentSize().toSize()));
}
