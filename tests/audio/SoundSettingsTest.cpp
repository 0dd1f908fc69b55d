/*
 * Drives the settings window through a fully built MainForm. AnNiu(3) on the table opens it, its
 * Command2 buttons flip the music, effects and alert switches and the table cloth at once, and its
 * Command1 buttons close it with OK or Cancel. SettingsTable builds the table, points the sound
 * tables at the build directory and starts the background loop, then reads the cloth colour from
 * one pixel of the painted table. Cancel, or a close from the title bar, reverts only the switches
 * clicked an odd number of times. The last test ticks the pump by hand to show that the countdown
 * alert follows the alert switch, not the effects switch.
 */
#include "audio/SoundSettings.h"

#include "app/MainForm.h"
#include "app/Pump.h"
#include "audio/SettingsWindow.h"
#include "audio/SoundFiles.h"
#include "platform/ExitRecorder.h"
#include "play/PlayActions.h"
#include "play/PlaySound.h"
#include "table/PumpTimer.h"
#include "tests/table/TableTestSupport.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

using namespace tolvane::app;

namespace
{

// DialogButtonPics ids: 关闭 while a switch is on, 开启 while off, 蓝底 / 绿底 for the cloth.
constexpr int TurnOff = 174;
constexpr int TurnOn = 175;
// OfferBlue shows while the cloth is green and OfferGreen while it is blue, as the checks after
// reopening expect.
constexpr int OfferBlue = 176;
constexpr int OfferGreen = 177;

// The table as start-up leaves it, with the sounds beside the build (no device is opened, so
// the player only records what it would play).
struct SettingsTable {
    // BuildTable lays out the window at the given scale; TOLVANE_HOME and the sound tables are
    // then pointed at the build directory, and the background loop is started so the music switch
    // has a sound to stop and restart.
    explicit SettingsTable(double scale) : f(std::make_unique<MainForm>())
    {
        BuildTable(f->Window, scale);
        qputenv("TOLVANE_HOME", qgetenv("TOLVANE_BUILD_DIR"));
        f->Audio.Sound.BuildSoundTables(qEnvironmentVariable("TOLVANE_BUILD_DIR"));
        f->Audio.Sound.PlaySound(f->Audio.Sound.MusicSounds[SoundPlayer::BackgroundMusic], true);
        PaintTableBackground(f->Audio, f->Window);
    }
    // Removes TOLVANE_HOME so it does not carry into later tests, and runs deferred deletions
    // while the form still exists.
    ~SettingsTable()
    {
        qunsetenv("TOLVANE_HOME");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Clicks two pixels in from the top-left corner, which lies inside even a button at small
    // scale.
    void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(2, 2)); }

    // The cloth's colour in the middle of the table: blue or green dominates.
    bool ClothIsBlue() const
    {
        // Samples the pixel at half the width and a third of the height; only blue against green
        // matters, so the larger channel decides.
        const QImage shown = f->Window.Pic1->Image().toImage();
        const QColor c = shown.pixelColor(shown.width() / 2, shown.height() / 3);
        return c.blue() > c.green();
    }

    std::unique_ptr<MainForm> f;
};

// clicks are SettingsWindow button indices in click order; music, effects, alert and blue are the
// expected states once finish is pressed.
struct ToggleCase {
    const char* name;
    double scale;
    std::vector<int> clicks;
    int finish; // SettingsWindow::Ok or Cancel
    bool music, effects, alert, blue;
};

TEST(SoundSettings, TogglesActAtOnceAndCancelRevertsOnlyThoseClickedAnOddNumberOfTimes)
{
    using W = SettingsWindow;
    // Music clicked twice and then cancelled leaves music on; the last case runs at SmallScale and
    // confirms two switches at once.
    const ToggleCase cases[] = {
        {"music twice, cancel", 1.0, {W::Music, W::Music}, W::Cancel, true, true, true, false},
        {"effects, cancel", 1.0, {W::Effects}, W::Cancel, true, true, true, false},
        {"alert, OK", 1.0, {W::Alert}, W::Ok, true, true, false, false},
        {"background, cancel", 1.0, {W::Background}, W::Cancel, true, true, true, false},
        {"background, cancel, small",
         SmallScale,
         {W::Background},
         W::Cancel,
         true,
         true,
         true,
         false},
        {"background and music, OK",
         SmallScale,
         {W::Background, W::Music},
         W::Ok,
         false,
         true,
         true,
         true},
    };
    for (const ToggleCase& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsTable t(c.scale);
        MainForm& f = *t.f;
        // Every table starts green, so a blue cloth later can only come from the Background
        // toggle.
        ASSERT_FALSE(t.ClothIsBlue());

        t.Click(f.Window.AnNiu(3));
        ASSERT_TRUE(f.Audio.VosSet->isVisible());
        // Before any click, each switch button offers to turn off and the cloth button offers
        // blue.
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(
                Shows(f.Audio.VosSet->Command2(i), i == W::Background ? OfferBlue : TurnOff));
        EXPECT_TRUE(Shows(f.Audio.VosSet->Command1(W::Ok), 170));
        EXPECT_TRUE(Shows(f.Audio.VosSet->Command1(W::Cancel), 172));

        // Each click shows its effect before the window closes.
        for (int i : c.clicks) {
            // All four states are recorded before each click; the != checks expect a flip only for
            // the switch that was clicked and no change for the others.
            const bool musicWas = f.Audio.Sound.MusicOn, effectsWas = f.Audio.Sound.EffectsOn,
                       alertWas = f.Audio.Sound.SoundOn, blueWas = f.Audio.Settings.BackgroundAlt;
            t.Click(f.Audio.VosSet->Command2(i));
            EXPECT_EQ(f.Audio.Sound.MusicOn, musicWas != (i == W::Music));
            EXPECT_EQ(f.Audio.Sound.EffectsOn, effectsWas != (i == W::Effects));
            EXPECT_EQ(f.Audio.Sound.SoundOn, alertWas != (i == W::Alert));
            EXPECT_EQ(f.Audio.Settings.BackgroundAlt, blueWas != (i == W::Background));
            EXPECT_EQ(t.ClothIsBlue(), f.Audio.Settings.BackgroundAlt);
            if (i == W::Music) { // off stops the one sound, on starts the loop again
                EXPECT_EQ(f.Audio.Sound.IsStopped(), !f.Audio.Sound.MusicOn);
            }
        }

        // Whichever button finishes, the pending-toggle flags end all false and the background
        // sound stays current, looping and playing exactly when music ends on.
        t.Click(f.Audio.VosSet->Command1(c.finish));
        EXPECT_FALSE(f.Audio.VosSet->isVisible());
        EXPECT_EQ(f.Audio.Sound.MusicOn, c.music);
        EXPECT_EQ(f.Audio.Sound.EffectsOn, c.effects);
        EXPECT_EQ(f.Audio.Sound.SoundOn, c.alert);
        EXPECT_EQ(f.Audio.Settings.BackgroundAlt, c.blue);
        EXPECT_EQ(t.ClothIsBlue(), c.blue);
        EXPECT_EQ(f.Audio.Settings.PendingToggle, (std::array<bool, 4>{}));
        EXPECT_TRUE(f.Audio.Sound.HasSound());
        EXPECT_EQ(f.Audio.Sound.IsLooping() && !f.Audio.Sound.IsStopped(), c.music);

        // Opened again, the window shows the switches as they are now.
        t.Click(f.Window.AnNiu(3));
        // Reopening refreshes each switch: an on switch shows TurnOff, its Now caption reads 现在：开
        // and its tooltip starts with 点击关闭; an off switch shows the reverse.
        const bool on[3] = {c.music, c.effects, c.alert};
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(Shows(f.Audio.VosSet->Command2(i), on[i] ? TurnOff : TurnOn)) << i;
            // The picture names the action; the line under the caption the state.
            EXPECT_EQ(f.Audio.VosSet->Now(i)->Caption(),
                      on[i] ? QStringLiteral("现在：开") : QStringLiteral("现在：关"))
                << i;
            EXPECT_TRUE(f.Audio.VosSet->Command2(i)->toolTip().startsWith(
                on[i] ? QStringLiteral("点击关闭") : QStringLiteral("点击打开")))
                << i;
        }
        // The cloth button offers the colour not shown, and its caption names the colour that is
        // shown.
        EXPECT_TRUE(
            Shows(f.Audio.VosSet->Command2(W::Background), c.blue ? OfferGreen : OfferBlue));
        EXPECT_EQ(f.Audio.VosSet->Now(W::Background)->Caption(),
                  c.blue ? QStringLiteral("现在：蓝色桌面") : QStringLiteral("现在：绿色桌面"));
    }
}

// Closing the window directly, not with a button, must act as Cancel: the effects switch flipped
// by the click comes back on.
TEST(SoundSettings, ClosingFromTheTitleBarCancels)
{
    SettingsTable t(1.0);
    MainForm& f = *t.f;
    t.Click(f.Window.AnNiu(3));
    t.Click(f.Audio.VosSet->Command2(SettingsWindow::Effects));
    ASSERT_FALSE(f.Audio.Sound.EffectsOn);
    f.Audio.VosSet->close();
    EXPECT_FALSE(f.Audio.VosSet->isVisible());
    EXPECT_TRUE(f.Audio.Sound.EffectsOn);
}

TEST(SoundSettings, TheButtonRowTogglesTheWindowAndHideAndF1PutItAway)
{
    SettingsTable t(1.0);
    MainForm& f = *t.f;
    f.Window.show();
    t.Click(f.Window.AnNiu(3));
    EXPECT_TRUE(f.Audio.VosSet->isVisible());
    t.Click(f.Window.AnNiu(3));
    EXPECT_FALSE(f.Audio.VosSet->isVisible());

    t.Click(f.Window.AnNiu(3));
    // While the window is open, a click on AnNiu(4) must close it.
    t.Click(f.Window.AnNiu(4));
    EXPECT_FALSE(f.Audio.VosSet->isVisible());

    f.Window.showNormal();
    t.Click(f.Window.AnNiu(3));
    ASSERT_TRUE(f.Audio.VosSet->isVisible());
    platform::ExitRecorder noHall; // F1 also minimises the hall, and there is none here
    QTest::keyClick(&f.Window, Qt::Key_F1);
    EXPECT_FALSE(f.Audio.VosSet->isVisible());
}

// One pump tick, not by its timer: a doze the tick began is dropped.
void TickByHand(MainForm& f)
{
    // Clearing DozeTicks after each tick means later hand ticks do not wait out a doze, and
    // StopPump keeps the pump's own timer from adding ticks.
    PumpTick(f);
    f.Window.Pump.DozeTicks = 0;
    StopPump(f.Window);
}

TEST(SoundSettings, EffectsSwitchSilencesTheCardClickButNotTheCountdownAlert)
{
    SettingsTable t(1.0);
    MainForm& f = *t.f;
    // Counts starts; a silenced effect never reaches the player, so the count stays where it was.
    QSignalSpy started(&f.Audio.Sound, &SoundPlayer::Started);

    // While effects are on the click plays, so a later silence comes from the switch and not from
    // a missing file.
    PlayEffect(f.Audio, SoundFiles::CardSelect);
    ASSERT_EQ(started.count(), 1) << "the click is there to be silenced";

    t.Click(f.Window.AnNiu(3));
    t.Click(f.Audio.VosSet->Command2(SettingsWindow::Effects));
    t.Click(f.Audio.VosSet->Command1(SettingsWindow::Ok));
    // With Effects switched off and confirmed, the same click starts nothing.
    PlayEffect(f.Audio, SoundFiles::CardSelect);
    EXPECT_EQ(started.count(), 1);

    // The own turn's countdown below six seconds still rings.
    f.Window.Table.SeatedActive = true;
    f.Window.Table.OwnTurn = true;
    f.Window.Table.Countdown = 5;
    f.Window.Pump.PlayCountdown.Arm();
    for (int i = 0; i < 20; ++i)
        TickByHand(f);
    ASSERT_EQ(started.count(), 2);
    // The alert replaces the loop, so the current path is the alert sound.
    EXPECT_EQ(f.Audio.Sound.CurrentPath(), f.Audio.Sound.MusicSounds[SoundPlayer::AlertSound]);

    // The alert switch is the one that silences it.
    t.Click(f.Window.AnNiu(3));
    // Toggles act at once, so the alert switch takes effect without OK, and twenty more ticks
    // start nothing.
    t.Click(f.Audio.VosSet->Command2(SettingsWindow::Alert));
    for (int i = 0; i < 20; ++i)
        TickByHand(f);
    EXPECT_EQ(started.count(), 2);
}

} // namespace
