/*
 * Checks what SoundPlayer records with no output open: the current path, whether it loops or is
 * stopped, the volume it reports, and the Started and Stopped signals, which the fixture's
 * QSignalSpy members catch. Small helpers build little-endian RIFF/WAVE bytes, so broken files can
 * be written into a temporary directory and offered to PlaySound. Two device tests call OpenSound,
 * one with TOLVANE_NO_SOUND set by a scoped guard, and check that SoundOn follows whether the
 * device opened. TearDown runs pending deferred deletions before the next test.
 */
#include "audio/SoundPlayer.h"

#include "audio/SoundFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <climits>
#include <gtest/gtest.h>

using namespace tolvane::audio;

namespace
{

// Builds the path of a named sound in the repository's common folder from TOLVANE_SOURCE_DIR.
QString commonFile(const char* file)
{
    return qEnvironmentVariable("TOLVANE_SOURCE_DIR") + QStringLiteral("/common/") + file;
}

// Sets TOLVANE_NO_SOUND for the object's lifetime and removes it in the destructor, so the switch
// reaches no later test even when an ASSERT returns early.
struct NoSoundEnv {
    NoSoundEnv() { qputenv("TOLVANE_NO_SOUND", "1"); }
    ~NoSoundEnv() { qunsetenv("TOLVANE_NO_SOUND"); }
};

// Four bytes of v, least significant first, as RIFF fields are stored; 16 gives 10 00 00 00.
QByteArray le32(quint32 v)
{
    return QByteArray(1, char(v)) + char(v >> 8) + char(v >> 16) + char(v >> 24);
}

// Two-byte little-endian field; 1 gives 01 00.
QByteArray le16(quint16 v)
{
    return QByteArray(1, char(v)) + char(v >> 8);
}

// Frame is bytes per sample frame and byte rate is rate × frame; 1 channel at 22050 Hz and 16 bits
// gives frame 2 and byte rate 44100. Integer division turns 12 bits in one channel into a frame of
// 1.
QByteArray fmtChunk(int format, int channels, int rate, int bits)
{
    const int frame = channels * bits / 8;
    return "fmt " + le32(16) + le16(format) + le16(channels) + le32(rate) + le32(rate * frame) +
           le16(frame) + le16(bits);
}

QByteArray riff(const QByteArray& chunks)
{
    // The RIFF size counts the WAVE tag (4 bytes) plus all chunks, so it is the file length minus
    // the 8-byte RIFF id and size.
    return "RIFF" + le32(4 + chunks.size()) + "WAVE" + chunks;
}

// The player with no output opened: what it records is what callers and tests rely on, and it
// is the same whether a device plays it or not.
class SoundPlayerTest : public testing::Test
{
protected:
    // Runs pending deferred deletions while the fixture's player and spies still exist.
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    SoundPlayer player;
    // Started carries the path and the loop flag; Stopped carries the path of the sound that was
    // ended.
    QSignalSpy started{&player, &SoundPlayer::Started};
    QSignalSpy stopped{&player, &SoundPlayer::Stopped};
    // Repository files, not the build copies, so these tests need only TOLVANE_SOURCE_DIR.
    const QString music = commonFile(SoundFiles::Background);
    const QString select = commonFile(SoundFiles::CardSelect);
    const QString deselect = commonFile(SoundFiles::CardDeselect);
};

TEST_F(SoundPlayerTest, EffectEndsTheLoopAndASecondEffectCutsTheFirst)
{
    player.PlaySound(music, true);
    ASSERT_EQ(started.count(), 1);
    EXPECT_EQ(started.at(0).at(0).toString(), music);
    EXPECT_TRUE(started.at(0).at(1).toBool());
    EXPECT_TRUE(player.IsLooping());

    // Only one sound is current at a time: each play after the first emits Stopped for the sound
    // it replaces, so three plays give three Started and two Stopped.
    player.PlaySound(select, false);
    ASSERT_EQ(stopped.count(), 1);
    EXPECT_EQ(stopped.at(0).at(0).toString(), music);
    EXPECT_EQ(player.CurrentPath(), select);
    EXPECT_FALSE(player.IsLooping());

    player.PlaySound(deselect, false);
    ASSERT_EQ(stopped.count(), 2);
    EXPECT_EQ(stopped.at(1).at(0).toString(), select);
    EXPECT_EQ(player.CurrentPath(), deselect);
    EXPECT_EQ(started.count(), 3);
}

TEST_F(SoundPlayerTest, UnplayableFileIsSilentAndStillStopsThePreviousSound)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray pcm16 = fmtChunk(1, 1, 22050, 16);
    // Each case breaks one thing: a missing, empty or text file, a header cut at 20 bytes, no data
    // chunk, data before fmt, zero-length data, zero channels, 12-bit samples, a format tag other
    // than 1, a chunk claiming nearly 4 GB, and an fmt body of 8 bytes instead of 16.
    const struct {
        const char* name;
        QByteArray bytes; // null: the file is not created
    } cases[] = {
        {"missing.wav", QByteArray()},
        {"empty.wav", QByteArray("")},
        {"text.wav", QByteArray("not a sound at all, just some words")},
        {"header-cut.wav", riff(pcm16).left(20)},
        {"no-data.wav", riff(pcm16)},
        {"data-before-fmt.wav", riff("data" + le32(4) + "abcd" + pcm16)},
        {"empty-data.wav", riff(pcm16 + "data" + le32(0))},
        {"no-channels.wav", riff(fmtChunk(1, 0, 22050, 16) + "data" + le32(4) + "abcd")},
        {"odd-bits.wav", riff(fmtChunk(1, 1, 22050, 12) + "data" + le32(4) + "abcd")},
        {"compressed.wav", riff(fmtChunk(2, 1, 22050, 4) + "data" + le32(4) + "abcd")},
        {"huge-chunk.wav", riff("LIST" + le32(0xFFFFFFF0u) + "x")},
        {"fmt-too-short.wav", riff("fmt " + le32(8) + "12345678")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        // QByteArray() is null, while QByteArray("") is empty but not null, so only missing.wav is
        // left uncreated and empty.wav is written as a zero-byte file.
        if (!c.bytes.isNull()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        // A loop is made current first and the spies cleared, so each case sees exactly one stop
        // of that loop and whether anything starts after it.
        player.PlaySound(music, true);
        started.clear();
        stopped.clear();

        player.PlaySound(path, false);
        // A rejected file still ends the previous sound and leaves nothing current, yet SoundOn
        // stays set; the device tests use SoundOn only for a failed output.
        EXPECT_EQ(stopped.count(), 1);
        EXPECT_EQ(started.count(), 0);
        EXPECT_FALSE(player.HasSound());
        EXPECT_TRUE(player.SoundOn) << "a bad file is not a device failure";
    }
}

TEST_F(SoundPlayerTest, ShortButWellFormedFileIsPlayed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("short.wav");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The data chunk claims more than the file holds: what is there still plays.
    f.write(riff(fmtChunk(1, 2, 44100, 16) + "data" + le32(1000) + QByteArray(8, '\0')));
    f.close();
    // A current path shows the file was accepted, since a rejected file leaves no current sound.
    player.PlaySound(path, false);
    EXPECT_EQ(player.CurrentPath(), path);
}

TEST_F(SoundPlayerTest, VolumeOutsideTheRangeChangesNothing)
{
    // With no sound current the call is ignored and Volume reports 0.
    player.SetSoundVolume(1000); // no sound: nothing to change
    EXPECT_EQ(player.Volume(), 0);

    player.PlaySound(music, true);
    for (int v : {-1, 3001, INT_MIN, INT_MAX}) {
        // Each bad value is tried right after 1000, which maps to -2000 hundredths of a decibel,
        // so an ignored call leaves -2000.
        player.SetSoundVolume(1000);
        player.SetSoundVolume(v);
        EXPECT_EQ(player.Volume(), -2000) << v;
    }
    // In range the level is v − 3000 hundredths of a decibel: 0 gives −30 dB, 3000 gives 0 dB and
    // 2999 gives −0.01 dB.
    for (auto [v, hundredthsDb] : {std::pair{0, -3000}, {3000, 0}, {2999, -1}}) {
        player.SetSoundVolume(v);
        EXPECT_EQ(player.Volume(), hundredthsDb) << v;
    }
    player.SetSoundVolume(0);
    player.PlaySound(select, false);
    EXPECT_EQ(player.Volume(), 0) << "every sound starts at full volume";
}

TEST_F(SoundPlayerTest, StopRewindsButKeepsTheSound)
{
    // Stopped is emitted only when a playing sound really stops: not with nothing current, and not
    // for a second stop of the same sound.
    player.StopSound(); // nothing current
    EXPECT_EQ(stopped.count(), 0);

    player.PlaySound(music, true);
    player.StopSound();
    player.StopSound();
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_TRUE(player.IsStopped());
    // A stopped sound stays current and still takes volume changes: 1500 maps to −1500.
    EXPECT_EQ(player.CurrentPath(), music);
    player.SetSoundVolume(1500);
    EXPECT_EQ(player.Volume(), -1500);

    // Already stopped, so replacing it stops nothing more.
    player.PlaySound(select, false);
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_FALSE(player.IsStopped());
}

TEST(SoundPlayerDevice, NoSoundSwitchFailsTheDeviceAndLeavesThePlayerWorkingSilently)
{
    NoSoundEnv quiet;
    SoundPlayer player;
    // OpenSound honours TOLVANE_NO_SOUND by leaving the device closed and clearing SoundOn.
    player.OpenSound();
    EXPECT_FALSE(player.SoundOn);
    EXPECT_FALSE(player.IsDeviceOpen());

    // The settings window may turn the switch back on; sounds still follow the same rules.
    player.SoundOn = true;
    // SoundOn is set again without reopening, and the current-sound bookkeeping still works with
    // no device.
    player.PlaySound(commonFile(SoundFiles::Background), true);
    player.PlaySound(commonFile(SoundFiles::CountdownAlert), false);
    EXPECT_EQ(player.CurrentPath(), commonFile(SoundFiles::CountdownAlert));
    EXPECT_FALSE(player.IsDeviceOpen());
}

// Whatever this machine has: with an output the switch stays on and sounds go to it, without
// one (CI, headless) the switch is cleared. Either way nothing here waits for playback.
TEST(SoundPlayerDevice, OpensTheDefaultOutputOrClearsSoundOn)
{
    SoundPlayer player;
    player.OpenSound();
    // Checked as an equality, so the test holds both on machines that have an output and on
    // machines that do not.
    EXPECT_EQ(player.SoundOn, player.IsDeviceOpen());

    player.PlaySound(commonFile(SoundFiles::Background), true);
    player.SetSoundVolume(3000);
    player.PlaySound(commonFile(SoundFiles::CardSelect), false);
    player.PlaySound(commonFile(SoundFiles::CardDeselect), false);
    // Lets queued events from the player run once; after it, StopSound must keep the last sound
    // current.
    QCoreApplication::processEvents();
    player.StopSound();
    EXPECT_EQ(player.CurrentPath(), commonFile(SoundFiles::CardDeselect));
    EXPECT_EQ(player.SoundOn, player.IsDeviceOpen());
    // This test has no fixture TearDown, so it runs the deferred deletions itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
