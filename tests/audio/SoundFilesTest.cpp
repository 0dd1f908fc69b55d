#include "audio/SoundFiles.h"

#include "audio/SoundPlayer.h"
#include "audio/WavHeader.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace
{

TEST(SoundFiles, TablesPointBesideTheProgram)
{
    SoundPlayer player;
    player.BuildSoundTables(QStringLiteral("/opt/tolvane/bin"));
    EXPECT_EQ(player.MusicSounds[SoundPlayer::BackgroundMusic],
              QStringLiteral("/opt/tolvane/bin/../common/music/majiang.wav"));
    EXPECT_EQ(player.MusicSounds[SoundPlayer::AlertSound],
              QStringLiteral("/opt/tolvane/bin/../common/music/tishi.wav"));
    EXPECT_EQ(player.VoiceFolder, QStringLiteral("/opt/tolvane/bin/../common/tianjin/"));
}

// Every named sound is in the repository, playable, small, and copied to where the built client
// looks for it.
TEST(SoundFiles, EveryNamedFileIsAPlayableWavInTheRepositoryAndBesideTheBuild)
{
    const QString source = qEnvironmentVariable("TOLVANE_SOURCE_DIR");
    const QString programDir = qEnvironmentVariable("TOLVANE_BUILD_DIR");
    ASSERT_FALSE(source.isEmpty());
    ASSERT_FALSE(programDir.isEmpty());

    qint64 total = 0;
    for (const char* file : SoundFiles::All) {
        SCOPED_TRACE(file);
        const QString inRepo = source + QStringLiteral("/common/") + file;
        const auto header = ReadWavHeader(inRepo);
        ASSERT_TRUE(header.has_value());
        EXPECT_EQ(header->format, 1);
        EXPECT_EQ(header->bitsPerSample, 16);
        EXPECT_EQ(header->channels, 1);
        EXPECT_EQ(header->sampleRate, 22050);
        total += QFileInfo(inRepo).size();

        const QString beside = SoundPlayer::SoundPath(programDir, QString::fromLatin1(file));
        EXPECT_TRUE(ReadWavHeader(beside).has_value()) << beside.toStdString();
    }
    EXPECT_LT(total, 1536 * 1024);

    SoundPlayer player;
    player.BuildSoundTables(programDir);
    for (int entry : {SoundPlayer::BackgroundMusic, SoundPlayer::AlertSound})
        EXPECT_TRUE(ReadWavHeader(player.MusicSounds[entry]).has_value()) << entry;
    const auto loop = ReadWavHeader(player.MusicSounds[SoundPlayer::BackgroundMusic]);
    ASSERT_TRUE(loop.has_value());
    const double seconds = double(loop->dataBytes) / (loop->sampleRate * 2);
    EXPECT_GE(seconds, 8.0);
    EXPECT_LE(seconds, 12.0);
}

} // namespace
