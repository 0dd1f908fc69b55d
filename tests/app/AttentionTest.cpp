// The user's turn (or the continue countdown) in a window the user is not looking at: the desktop
// is asked for attention and the alert sound plays with sounds on; a window in use, another
// seat's turn and hidden mode are left alone.
#include "LookedAwayTable.h"
#include "ResultsFixture.h"
#include "platform/WindowAlert.h"

using namespace tolvane::app;

namespace
{

class Attention : public LookedAwayTable
{
protected:
    void SetUp() override
    {
        LookedAwayTable::SetUp();
        f.Audio.Sound.BuildSoundTables(qEnvironmentVariable("TOLVANE_BUILD_DIR"));
    }
};

TEST_F(Attention, TheOwnTurnInAWindowLookedAwayFromCallsTheUser)
{
    const QString alert = f.Audio.Sound.MusicSounds[SoundPlayer::AlertSound];
    ASSERT_FALSE(alert.isEmpty());
    const struct {
        const char* what;
        bool lookAway;
        bool soundOn;
        bool hidden;
        int next; // the seat the turn goes to; 1 is the user's
        bool alerted;
        bool sounded;
    } cases[] = {
        {"own turn, another window in front", true, true, false, 1, true, true},
        {"own turn, sounds off", true, false, false, 1, true, false},
        {"own turn, the table in front", false, true, false, 1, false, false},
        {"another seat's turn", true, true, false, 2, false, false},
        {"own turn in hidden mode", true, true, true, 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LookAt(c.lookAway ? &other_ : &f.Window);
        f.Audio.Sound.SoundOn = c.soundOn;
        f.Window.Table.HiddenMode = c.hidden;
        f.Audio.Sound.PlaySound(QString(), false); // no current sound
        const int before = platform::Alerts().count;

        Arrive(TurnPacket(8, c.next, 0));

        EXPECT_EQ(platform::Alerts().count - before, c.alerted ? 1 : 0);
        if (c.alerted) {
            EXPECT_EQ(platform::Alerts().last, &f.Window);
        }
        EXPECT_EQ(f.Audio.Sound.CurrentPath() == alert, c.sounded)
            << f.Audio.Sound.CurrentPath().toStdString() << " " << alert.toStdString();
        f.Window.Table.HiddenMode = false;
    }
}

TEST_F(Attention, TheContinueCountdownCallsTheUserOnce)
{
    LookAt(&other_);
    const int before = platform::Alerts().count;
    for (int flag : {1, 2, 4, 8}) {
        ResultFields r;
        r.seatFlag = flag;
        Arrive(ResultPacket(r));
    }
    ASSERT_TRUE(f.Window.Pump.ContinueCountdown.Flag);
    EXPECT_EQ(platform::Alerts().count - before, 1);
}

} // namespace
