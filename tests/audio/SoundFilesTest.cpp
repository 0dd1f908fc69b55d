#include "audio/SoundFiles.h"

#include "audio/SoundPlayer.h"
#include "audio/WavHeader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace tolvane::audio;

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
    EXPECT_LT(QFileInfo(player.MusicSounds[SoundPlayer::BackgroundMusic]).size(), 1024 * 1024);
}

// The 16-bit samples of one of our own files (a plain fmt chunk, then data).
std::vector<qint16> Samples(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const qsizetype data = bytes.indexOf("data");
    std::vector<qint16> out;
    for (qsizetype i = data + 8; data >= 0 && i + 1 < bytes.size(); i += 2)
        out.push_back(qint16(quint8(bytes[i]) | quint8(bytes[i + 1]) << 8));
    return out;
}

// Played looped, the end runs into the start: across that seam the wave bends no more sharply
// than it does inside the file, so no click is heard once per round.
TEST(SoundFiles, BackgroundLoopHasNoClickAtItsSeam)
{
    const std::vector<qint16> s = Samples(qEnvironmentVariable("TOLVANE_SOURCE_DIR") +
                                          QStringLiteral("/common/") + SoundFiles::Background);
    ASSERT_GT(s.size(), 1000u);
    const auto bend = [&s](std::size_t i) { // second difference around sample i, wrapping
        const std::size_t n = s.size();
        return double(s[(i + 1) % n]) - 2.0 * s[i % n] + s[(i + n - 1) % n];
    };
    double sum = 0;
    for (std::size_t i = 1; i + 1 < s.size(); ++i)
        sum += bend(i) * bend(i);
    const double rms = std::sqrt(sum / double(s.size() - 2));
    EXPECT_LT(std::abs(bend(s.size() - 1)), 3 * rms);
    EXPECT_LT(std::abs(bend(0)), 3 * rms);
}

} // namespace
