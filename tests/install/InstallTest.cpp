// The installation: this build installed into a temporary prefix as a package would install it
// into /usr, checked with the validators a distribution uses, and its programs run from there.
#include "ServerRun.h"
#include "TestWait.h"
#include "audio/SoundFiles.h"
#include "audio/SoundOutputModule.h"
#include "audio/SoundPlayer.h"
#include "platform/ModuleLoader.h"
#include "platform/ProgramDir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

using namespace tolvane::audio;

namespace
{

constexpr int Slow = 60000; // programs under the sanitizers start slowly

struct Result {
    int status = -1;
    QString output;
};

// Waits up to Slow for the program to finish. If it times out or never starts, as with an empty
// path from a missing tool, the status is -1 and the output is Qt's error string prefixed with the
// program, so the failure message names it.
Result RunProgram(const QString& program, const QStringList& arguments,
                  const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    // Merged so that warnings written to either stream land in output, which several checks
    // require to be empty.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForFinished(Slow))
        return {-1, program + QStringLiteral(": ") + p.errorString()};
    // A crash counts as -1 rather than a possibly zero exit code, so it can never pass as success.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAll())};
}

// Each test gets a new temporary folder and installs this build into <tmp>/usr with cmake
// --install. The ASSERT in SetUp stops the test when installing fails, so no test runs against a
// partial tree. QTemporaryDir deletes everything when the fixture ends.
class Installed : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        const Result r =
            RunProgram(QStringLiteral(CMAKE_PROGRAM), {QStringLiteral("--install"), BuildDir(),
                                                       QStringLiteral("--prefix"), prefix()});
        ASSERT_EQ(r.status, 0) << qPrintable(r.output);
    }
    QString prefix() const { return dir_.filePath(QStringLiteral("usr")); }
    QString file(const QString& relative) const { return prefix() + u'/' + relative; }
    // Scratch files such as the unit copy, the ipc folder and the state folder live beside the
    // prefix, not in it.
    QString path(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

TEST_F(Installed, EveryFileInItsPlaceAndNothingElse)
{
    QStringList expected{
        "games/tolvane",
        "games/vexo-hall",
        "games/tolvane-replay",
        "sbin/tolvane-server",
        "sbin/tolvane-admin",
        "share/games/tolvane/client/chat.txt",
        "share/games/tolvane/client/rules.html",
        "share/applications/org.tolvane.Tolvane.desktop",
        "share/metainfo/org.tolvane.Tolvane.metainfo.xml",
        "share/icons/hicolor/scalable/apps/org.tolvane.Tolvane.svg",
        "share/man/man6/tolvane.6",
        "share/man/man6/vexo-hall.6",
        "share/man/man6/tolvane-replay.6",
        "share/man/man8/tolvane-server.8",
        "share/man/man8/tolvane-admin.8",
        "lib/systemd/system/tolvane-server.service",
        "lib/sysusers.d/tolvane-server.conf",
        "etc/tolvane/server.conf",
        "etc/logrotate.d/tolvane-server",
        "share/tolvane-server/monitoring/tolvane-alerts.yml",
        "share/tolvane-server/monitoring/tolvane-dashboard.json",
    };
    // Taken from SoundFiles::All, so a sound added to the code must also be installed for this to
    // pass.
    for (const char* sound : SoundFiles::All)
        expected << QStringLiteral("share/games/tolvane/common/") + sound;
    for (int size : {48, 64, 128, 256})
        expected
            << QStringLiteral("share/icons/hicolor/%1x%1/apps/org.tolvane.Tolvane.png").arg(size);
    // Uses the same function the client uses to find its modules, made relative to the prefix so
    // file() can join it like the other entries.
    const QString modules =
        QDir(prefix()).relativeFilePath(platform::InstalledModuleDirectory(file("games")));
    expected << modules + QStringLiteral("/tolvane_soundoutput.so");
    for (const QString& f : expected)
        EXPECT_TRUE(QFileInfo::exists(file(f))) << qPrintable(f);

    // Programs: the four the packages ship, no test, tool or benchmark.
    QStringList programs;
    // Lists every file in the three program folders; bin must stay empty, since the expected list
    // names no file there.
    for (const char* folder : {"bin", "games", "sbin"})
        for (const QString& name : QDir(file(folder)).entryList(QDir::Files))
            programs << name;
    programs.sort();
    EXPECT_EQ(programs, (QStringList{"tolvane", "tolvane-admin", "tolvane-replay", "tolvane-server",
                                     "vexo-hall"}));

    // A theme icon's size is the size its folder names.
    for (int size : {48, 64, 128, 256}) {
        // QImageReader reads the size from the image header, so a PNG placed in the wrong size
        // folder is caught.
        QImageReader icon(file(
            QStringLiteral("share/icons/hicolor/%1x%1/apps/org.tolvane.Tolvane.png").arg(size)));
        EXPECT_EQ(icon.size(), QSize(size, size));
    }

    // The unit starts the program where the build installs it.
    const QString unit = ReadAll(file("lib/systemd/system/tolvane-server.service"));
    // The trailing space in the pattern requires the installed path to be a whole token followed
    // by arguments, not the start of a longer path.
    EXPECT_TRUE(unit.contains(QStringLiteral("ExecStart=" INSTALLED_SERVER_PROGRAM " ")));
}

TEST_F(Installed, FilesPassTheValidators)
{
    // Uses EXPECT because gtest's ASSERT cannot be used in a lambda that returns a value. A
    // missing tool gives an empty path, and RunProgram then fails with -1, which the status check
    // reports too.
    const auto tool = [](const char* name) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        EXPECT_FALSE(found.isEmpty()) << name << " is missing: make deps installs it";
        return found;
    };
    Result r = RunProgram(tool("desktop-file-validate"),
                          {file("share/applications/org.tolvane.Tolvane.desktop")});
    EXPECT_EQ(r.status, 0) << qPrintable(r.output);
    // desktop-file-validate can print hints and still exit 0, so the output must also be empty.
    EXPECT_TRUE(r.output.isEmpty()) << qPrintable(r.output); // hints too

    // --no-net keeps the check offline so it does not depend on network access.
    r = RunProgram(tool("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                          file("share/metainfo/org.tolvane.Tolvane.metainfo.xml")});
    EXPECT_EQ(r.status, 0) << qPrintable(r.output);

    // The unit names the program under the real prefix; verify a copy naming the one here, with
    // the man page it refers to found here too.
    QString unit = ReadAll(file("lib/systemd/system/tolvane-server.service"));
    // The installed unit names the path under the real prefix, which does not exist here; the copy
    // names the temporary install so systemd-analyze verify finds an executable.
    unit.replace(QStringLiteral(INSTALLED_SERVER_PROGRAM), file("sbin/tolvane-server"));
    QFile copy(path("tolvane-server.service"));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(unit.toUtf8());
    copy.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Lets the man page reference in the unit resolve to the pages installed here.
    env.insert(QStringLiteral("MANPATH"), file("share/man"));
    r = RunProgram(tool("systemd-analyze"), {QStringLiteral("verify"), copy.fileName()}, env);
    EXPECT_EQ(r.status, 0) << qPrintable(r.output);
    EXPECT_TRUE(r.output.isEmpty()) << qPrintable(r.output);

    // The man pages format without a warning.
    env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    for (const char* page : {"man6/tolvane.6", "man6/vexo-hall.6", "man6/tolvane-replay.6",
                             "man8/tolvane-server.8", "man8/tolvane-admin.8"}) {
        r = RunProgram(tool("man"),
                       {QStringLiteral("--warnings"), QStringLiteral("-E"), QStringLiteral("UTF-8"),
                        QStringLiteral("-l"), file(QStringLiteral("share/man/") + page)},
                       env);
        EXPECT_EQ(r.status, 0) << page;
        EXPECT_FALSE(r.output.contains(QStringLiteral("warning"))) << qPrintable(r.output);
    }
}

// Where the client looks, the files are: its phrases, each sound, its modules.
TEST_F(Installed, ClientFindsItsFilesFromItsProgramFolder)
{
    // A build tree gives an empty result, unlike the games folder of an installed tree.
    EXPECT_TRUE(platform::InstalledDataDirectory(BuildDir()).isEmpty()) << "a build tree";
    const QString data = platform::InstalledDataDirectory(file("games"));
    // ASSERT, since every later path in this test is built on data.
    ASSERT_EQ(data, file("share/games/tolvane/client"));
    EXPECT_GT(QFileInfo(data + QStringLiteral("/chat.txt")).size(), 0);
    for (const char* sound : SoundFiles::All)
        EXPECT_TRUE(QFileInfo::exists(SoundPlayer::SoundPath(data, QLatin1String(sound)))) << sound;
    EXPECT_NE(platform::LoadModule(platform::InstalledModuleDirectory(file("games")),
                                   SoundOutputModuleFile, SoundOutputModuleEntry),
              nullptr);
}

// The installed hall starts the installed client, which logs in to the installed server and keeps
// its own files in the user's state folder.
TEST_F(Installed, HallSeatsTheClientAtTheServer)
{
    ServerRun server;
    QString why;
    // The installed server, with an in-memory database so nothing is left on disk; why carries the
    // reason if it fails to start.
    ASSERT_TRUE(server.start({QStringLiteral("--db"), QStringLiteral(":memory:")}, &why,
                             file("sbin/tolvane-server")))
        << qPrintable(why);

    // The ipc folder must exist before the programs start.
    ASSERT_TRUE(QDir().mkpath(path("ipc")));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removed so the client falls back to XDG_STATE_HOME, which points into the temporary folder
    // and is checked for the log at the end.
    env.remove(QStringLiteral("TOLVANE_HOME"));
    // offscreen lets the client and hall run with no display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TOLVANE_IPC_DIR"), path("ipc"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), path("state"));
    env.insert(QStringLiteral("TOLVANE_NO_SOUND"), QStringLiteral("1"));
    env.insert(QStringLiteral("TOLVANE_PACKET_LOG"), QStringLiteral("1"));
    QProcess hall;
    hall.setProcessEnvironment(env);
    hall.setProcessChannelMode(QProcess::MergedChannels);
    QString output;
    // output grows only as readyRead fires, so the WaitFor polls below depend on events being
    // delivered while they wait.
    QObject::connect(&hall, &QProcess::readyRead,
                     [&] { output += QString::fromUtf8(hall.readAll()); });
    hall.start(file("games/vexo-hall"), {QStringLiteral("--auto-seat"), QStringLiteral("--server"),
                                         QStringLiteral("127.0.0.1:%1").arg(server.port()),
                                         QStringLiteral("--account"), QStringLiteral("tester")});
    ASSERT_TRUE(hall.waitForStarted(Slow));
    // Declared after hall and output, so it is destroyed first on every way out, including a
    // failed ASSERT. The client runs as its own process, outside this QProcess, so its pid is read
    // from the hall's "client started" line and the client is sent SIGTERM. The hall is then
    // killed and given up to 5 s to finish.
    struct Cleanup {
        QProcess& hall;
        QString& output;
        ~Cleanup()
        {
            const auto started =
                QRegularExpression(QStringLiteral("client started \\(pid (\\d+)\\)")).match(output);
            if (started.hasMatch())
                ::kill(started.captured(1).toInt(), SIGTERM);
            hall.kill();
            hall.waitForFinished(5000);
        }
    } cleanup{hall, output};

    EXPECT_TRUE(WaitFor([&] { return output.contains(QStringLiteral("launching ")); }, Slow));
    // The launch line must name the installed client, not one from the build tree.
    EXPECT_TRUE(output.contains(QStringLiteral("launching ") + file("games/tolvane")))
        << qPrintable(output);
    ASSERT_TRUE(WaitFor(
        [&] { return output.contains(QStringLiteral("received 771 connected/accepted")); }, Slow))
        << qPrintable(output);
    // A non-empty log under state/tolvane shows the client kept its files in the user's state
    // folder.
    EXPECT_TRUE(WaitFor([&] { return QFileInfo(path("state/tolvane/log.txt")).size() > 0; }, Slow));
}

} // namespace
