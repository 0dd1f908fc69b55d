/*
 * Runs the sound-settings window. Loading fills the pictures and status lines from the player's
 * switches and the cloth flag. Each toggle click takes effect at once and flips its PendingToggle
 * entry. On cancel, every pending toggle is applied a second time, which brings back the opening
 * state, while OK keeps what was applied. PaintTableBackground picks the cloth picture from the
 * layout scale and the blue flag.
 */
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

// Looks up the picture id stored at that DialogButtonPics entry and shows it on the control.
void ShowDialogPicture(TableForm& f, platform::ImageControl* control, int entry)
{
    ShowResourcePicture(control, PictureIdOf(f.Pictures.DialogButtonPics[std::size_t(entry)]));
}

void ShowTogglePicture(AudioParts& audio, TableForm& f, int i)
{
    const SoundPlayer& s = audio.Sound;
    // The picture names what a click does; the line under the caption says how it is now.
    static const char* const names[] = {"背景音乐", "游戏音效", "提示音效"}; // the captions
    int entry = 0;
    QString now;
    QString action;
    switch (i) {
    case SettingsWindow::Music:
    case SettingsWindow::Effects:
    case SettingsWindow::Alert: {
        // Rows 0..2 read MusicOn, EffectsOn and SoundOn in turn. The names array has only these
        // three entries, so it is indexed only inside these cases.
        const bool on = i == SettingsWindow::Music     ? s.MusicOn
                        : i == SettingsWindow::Effects ? s.EffectsOn
                                                       : s.SoundOn;
        const QString name = QString::fromUtf8(names[i]);
        entry = on ? TurnOffPicture : TurnOnPicture;
        now = on ? QStringLiteral("现在：开") : QStringLiteral("现在：关");
        action = (on ? QStringLiteral("点击关闭") : QStringLiteral("点击打开")) + name;
        break;
    }
    case SettingsWindow::Background:
        // BackgroundAlt true means the blue cloth shows, so the button offers green. With false,
        // the button shows BluePicture and the line reads green.
        entry = audio.Settings.BackgroundAlt ? GreenPicture : BluePicture;
        now = audio.Settings.BackgroundAlt ? QStringLiteral("现在：蓝色桌面")
                                           : QStringLiteral("现在：绿色桌面");
        action = audio.Settings.BackgroundAlt ? QStringLiteral("点击换成绿色桌面")
                                              : QStringLiteral("点击换成蓝色桌面");
        break;
    default:
        return;
    }
    ShowDialogPicture(f, audio.VosSet->Command2(i), entry);
    audio.VosSet->Command2(i)->setToolTip(action);
    audio.VosSet->Now(i)->SetCaption(now);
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
            // Turning music on replaces whatever sound is current with a fresh background loop. It
            // is set to 3000, which is full volume.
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
        // The cloth is repainted at once, so the change is visible before OK or cancel.
        PaintTableBackground(audio, f);
        break;
    default:
        return;
    }
    // Redrawn after the flip, so the picture and line show the new state.
    ShowTogglePicture(audio, f, i);
}

void ClearPending(AudioParts& audio)
{
    audio.Settings.PendingToggle.fill(false);
}

} // namespace

// A call while the window shows just hides it, neither applying nor reverting anything. Any
// toggles made stay applied, because the next load clears PendingToggle.
void ToggleSettingsWindow(AudioParts& audio, TableForm& f)
{
    SettingsWindow* w = audio.VosSet;
    if (w == nullptr)
        return;
    if (w->isVisible()) {
        w->hide();
        return;
    }
    // Reloaded on every show, so the pictures match switches changed elsewhere and PendingToggle
    // starts empty.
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
    // Counted by parity: two clicks on a row cancel out, so cancel leaves that row alone.
    bool& pending = audio.Settings.PendingToggle[std::size_t(i)];
    pending = !pending;
    ApplyToggle(audio, f, i);
}

void SettingsButtonClick(AudioParts& audio, TableForm& f, int i)
{
    if (audio.VosSet == nullptr || (i != SettingsWindow::Ok && i != SettingsWindow::Cancel))
        return;
    // hide sends no close event, so this call does not come back through CloseRequested.
    audio.VosSet->hide();
    if (i == SettingsWindow::Cancel) {
        // The background reverts at both layouts: cancel gives back the opening state.
        for (int k = 0; k < 4; ++k)
            if (audio.Settings.PendingToggle[std::size_t(k)])
                ApplyToggle(audio, f, k);
    }
    // Cleared after OK as well, so a later cancel reverts nothing from this round.
    ClearPending(audio);
}

void PaintTableBackground(AudioParts& audio, TableForm& f)
{
    // Only a horizontal scale of exactly 1.0 picks the large cloth. The blue cloth adds _blue to
    // the name, e.g. table_small_blue.
    const bool large = f.LayoutScaleX == 1.0;
    QString name = QLatin1String(large ? "table_large" : "table_small");
    if (audio.Settings.BackgroundAlt)
        name += QLatin1String("_blue");
    const QPixmap cloth = LoadDesignPicture(name);
    // Without the picture, the old cloth stays in place.
    if (cloth.isNull())
        return;
    f.Pic1->ClearPicture();
    f.Pic1->PaintPicture(cloth, QRect(QPoint(0, 0), cloth.deviceIndependentSize().toSize()));
}

} // namespace tolvane::audio
