/*
 * Tests for the environment helpers: screen size with its environment override, program and data
 * directories, event waiting, and program exit. EnvVar sets a variable for one scope and restores
 * or removes it afterwards, so each test sees TOLVANE_SCREEN and TOLVANE_HOME only where it sets
 * them. The tests check results against the application directory and the primary screen when no
 * override is active.
 */
#include "platform/EventWait.h"
#include "platform/ExitRecorder.h"
#include "platform/ProgramDir.h"
#include "platform/ProgramExit.h"
#include "platform/Screen.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace platform;

namespace
{

// Sets an environment variable for the life of the object.
struct EnvVar {
    // The old value and whether it existed are captured before qputenv so the destructor can
    // restore an empty but set variable, or unset one that did not exist.
    EnvVar(const char* name, const QByteArray& value) : name_(name), old_(qgetenv(name))
    {
        had_ = qEnvironmentVariableIsSet(name);
        qputenv(name, value);
    }
    ~EnvVar()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    const char* name_;
    QByteArray old_;
    bool had_ = false;
};

} // namespace

TEST(Screen, OverrideOrPrimaryScreen)
{
    // The real primary screen size is the expected result whenever the override is absent or
    // unusable.
    const QSize real = QGuiApplication::primaryScreen()->size();
    {
        EnvVar env("TOLVANE_SCREEN", "800x600");
        EXPECT_EQ(ScreenSize(), QSize(800, 600));
    }
    // Each of these values fails the width-x-height form with two positive numbers, so ScreenSize
    // ignores it and falls back to the primary screen.
    for (const char* bad : {"800", "0x600", "x", "800x600x2", "-800x600", "abc"}) {
        EnvVar env("TOLVANE_SCREEN", bad);
        EXPECT_EQ(ScreenSize(), real) << bad;
    }
    EXPECT_EQ(ScreenSize(), real);
}

TEST(ProgramDir, ResolvesBackslashNamesAgainstTheHome)
{
    {
        EnvVar env("TOLVANE_HOME", "/opt/tolvane/bin");
        EXPECT_EQ(ProgramDirectory(), QStringLiteral("/opt/tolvane/bin"));
        // Names beginning with a backslash are resolved against TOLVANE_HOME with backslashes
        // turned into slashes.
        EXPECT_EQ(ProgramPath(QStringLiteral("\\info.lz")),
                  QStringLiteral("/opt/tolvane/bin/info.lz"));
        // A ".." part is resolved, so "bin/../common" becomes "/opt/tolvane/common".
        EXPECT_EQ(ProgramPath(QStringLiteral("\\..\\common\\music\\majiang.wav")),
                  QStringLiteral("/opt/tolvane/common/music/majiang.wav"));
        EXPECT_EQ(ProgramPath(QStringLiteral("chat.txt")),
                  QStringLiteral("/opt/tolvane/bin/chat.txt"));
    }
    // Without TOLVANE_HOME, the program directory is the application's own directory.
    EXPECT_EQ(ProgramDirectory(), QCoreApplication::applicationDirPath());
}

TEST(ProgramDir, ShippedFilesAreFoundWhereTheProgramIsUnlessTheUserKeepsACopy)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    EnvVar env("TOLVANE_HOME", home.path().toUtf8().constData());
    const QString shipped = QCoreApplication::applicationDirPath() + QStringLiteral("/chat.txt");
    // DataPath falls back to the copy beside the executable while TOLVANE_HOME has no file of that
    // name.
    EXPECT_EQ(DataPath(QStringLiteral("\\chat.txt")), shipped) << "none in the user's folder";
    QFile own(home.filePath(QStringLiteral("chat.txt")));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.close();
    // Once an empty file exists in TOLVANE_HOME, DataPath prefers it over the copy beside the
    // executable.
    EXPECT_EQ(DataPath(QStringLiteral("\\chat.txt")), own.fileName());
    // ProgramPath, unlike DataPath, always resolves against TOLVANE_HOME whether or not the file
    // exists there.
    EXPECT_EQ(ProgramPath(QStringLiteral("\\info.lz")), home.filePath(QStringLiteral("info.lz")));
}

TEST(EventWait, WaitsWhileEventsRun)
{
    bool fired = false;
    QTimer::singleShot(20, [&] { fired = true; });
    // WaitUntil processes events while it polls, so the single-shot timer can fire and make the
    // predicate true within the limit.
    EXPECT_TRUE(WaitUntil([&] { return fired; }, 5000));
    // A predicate that is never true makes WaitUntil return false once its 30 limit runs out.
    EXPECT_FALSE(WaitUntil([] { return false; }, 30));

    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(1);
    PumpFor(50);
    EXPECT_GT(ticks, 0) << "timers run during the wait";
}

TEST(ProgramExit, RecorderKeepsTheProcess)
{
    ExitRecorder recorder;
    // With an ExitRecorder alive, ExitProgram records the code instead of ending the test process.
    ExitProgram(3);
    EXPECT_TRUE(recorder.Exited());
    EXPECT_EQ(recorder.Code(), 3);
}
