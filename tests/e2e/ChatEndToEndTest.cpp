// Chat between two people at one table of the real server (the other two seats are its bots):
// two table windows in this process, each with its own connection, as the hall would start them.
#include "ServerRun.h"
#include "TestWait.h"
#include "app/MainForm.h"
#include "audio/WavHeader.h"
#include "chat/Phrases.h"
#include "chat/TalkWindow.h"
#include "chat/VoicePhrases.h"
#include "platform/ExitRecorder.h"
#include "platform/MessageBoxRecorder.h"
#include "platform/MessageWindow.h"
#include "wire/ClientMessages.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace tolvane::app;

namespace
{

// Reads every line of the window's chat history list, in order.
QStringList History(const MainForm& f)
{
    QStringList lines;
    for (int i = 0; i < f.Chat.Talk->Text1->ListCount(); ++i)
        lines << f.Chat.Talk->Text1->List(i);
    return lines;
}

// Returns the seat index whose profile shows this nickname in f's window, or -1. Seat 0 is the
// window's own account, so the test's checks for > 0 mean the other person is seen at another
// seat.
int PositionNamed(const MainForm& f, const QString& nickname)
{
    for (int p = 0; p < 4; ++p)
        if (f.Window.Table.Profiles[std::size_t(p)].Nickname == nickname)
            return p;
    return -1;
}

class ChatEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // These settings keep sound, IPC files and home data inside the temporary directory, so
        // runs don't touch each other or the user's files.
        qputenv("TOLVANE_NO_SOUND", "1");
        qputenv("TOLVANE_IPC_DIR", dir_.path().toUtf8());
        qputenv("TOLVANE_HOME", dir_.path().toUtf8());
        // Listens with the window as the hall would, so the table windows find a hall in this
        // process.
        ASSERT_TRUE(hall_.listen(QStringLiteral("Vexo山庄"), &hallWindow_));

        QString why;
        // A fixed seed and the log and database in the temporary directory make each run start
        // from the same state.
        ASSERT_TRUE(server_.start({"--seed", "5", "--log", dir_.filePath("server.log"), "--db",
                                   dir_.filePath("players.db")},
                                  &why))
            << why.toStdString();
        port_ = server_.port();
    }

    // A table window logged in as account, its nickname on the server.
    std::unique_ptr<MainForm> Seat(const QByteArray& account)
    {
        // Prepares a table window the way the hall would before it connects: the voice folder, its
        // own account at seat 0, the login packet and packet mode.
        auto f = std::make_unique<MainForm>();
        f->Audio.Sound.VoiceFolder =
            qEnvironmentVariable("TOLVANE_SOURCE_DIR") + "/common/tianjin/";
        f->Window.Table.Seats[0].Account = QString::fromLatin1(account);
        f->LoginPacket = *wire::EncodeLogin({account, "x", false, {}});
        f->Window.Transport.SetPacketMode(true);
        f->Window.Winsock1->SetRemoteHost(QStringLiteral("127.0.0.1"));
        f->Window.Winsock1->SetRemotePort(port_);
        EXPECT_TRUE(f->Window.Winsock1->Connect());
        f->Window.TimerBong->start();
        f->Window.Pump.Connecting.Arm();
        f->Window.show();
        return f;
    }

    // Declared first, so it is destroyed last, after the server and windows that write into it.
    QTemporaryDir dir_;
    platform::ExitRecorder exits_;
    platform::MessageBoxRecorder boxes_;
    QWidget hallWindow_;
    MessageWindow hall_;
    ServerRun server_;
    std::uint16_t port_ = 0;
};

TEST_F(ChatEndToEnd, LinesWhispersAndVoicePhrasesBetweenTwoPeople)
{
    std::unique_ptr<MainForm> alice = Seat("alice");
    // Bob joins only once Alice is seated, so both land at the same table.
    ASSERT_TRUE(WaitFor([&] { return alice->Window.Table.SeatedActive; }, 20000));
    std::unique_ptr<MainForm> bob = Seat("bob");
    ASSERT_TRUE(WaitFor(
        [&] { return PositionNamed(*alice, "bob") > 0 && PositionNamed(*bob, "alice") > 0; },
        20000));
    // Bob's voice draw ran with Alice at the table.
    ASSERT_TRUE(WaitFor([&] { return bob->Window.Table.ProfileMessages >= 3; }, 20000));

    // A public line reaches both, named "你" on the sender's side.
    QTest::keyClicks(alice->Window.Chat, "hello");
    QTest::keyClick(alice->Window.Chat, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] {
        return History(*alice).contains(QStringLiteral("你说道： hello")) &&
               History(*bob).contains(QStringLiteral("alice说道： hello"));
    }));

    // Alice whispers to a robot: only she sees it. Bob whispers to Alice: both see it.
    int robot = 1;
    // Starting at seat 1 skips Alice's own seat; stepping past Bob's seat leaves a robot. For
    // example, if Bob is at 1, robot becomes 2.
    while (alice->Window.Table.Profiles[std::size_t(robot)].Nickname == "bob")
        ++robot;
    const QString robotName = alice->Window.Table.Profiles[std::size_t(robot)].Nickname;
    ASSERT_TRUE(WaitFor([&] { return alice->Chat.State.ChatAllowed; }));
    // Clicking a seat's portrait picks the whisper target for the next line typed.
    QTest::mouseClick(alice->Window.Tou(robot), Qt::LeftButton);
    QTest::keyClicks(alice->Window.Chat, "secret");
    QTest::keyClick(alice->Window.Chat, Qt::Key_Return);
    QTest::mouseClick(bob->Window.Tou(PositionNamed(*bob, "alice")), Qt::LeftButton);
    QTest::keyClicks(bob->Window.Chat, "psst");
    QTest::keyClick(bob->Window.Chat, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] {
        return History(*alice).contains(QStringLiteral("bob对你说道： psst")) &&
               History(*bob).contains(QStringLiteral("你对alice说道： psst")) &&
               History(*alice).contains(QStringLiteral("你对%1说道： secret").arg(robotName));
    }));
    // The whisper to the robot must not reach Bob.
    EXPECT_FALSE(History(*bob).join('\n').contains(QStringLiteral("secret")));

    // A voice phrase: Bob's client speaks Alice's file for it.
    const SeatProfile& aliceAtBob =
        bob->Window.Table.Profiles[std::size_t(PositionNamed(*bob, "alice"))];
    // The file Bob's client should play: Alice's profile as Bob sees it, phrase 2.
    const QString expected =
        VoiceFileName(bob->Audio.Sound.VoiceFolder, aliceAtBob, VoiceLetter, 2);
    // Checks that the file exists first, so a failure below points to playback and not to a
    // missing file.
    ASSERT_TRUE(ReadWavHeader(expected).has_value()) << expected.toStdString();
    SendPhrase(alice->Chat, alice->Audio, alice->Window, VoicePhrases[1].Text.toString(), 2);
    ASSERT_TRUE(WaitFor([&] { return bob->Audio.Sound.CurrentPath() == expected; }))
        << bob->Audio.Sound.CurrentPath().toStdString();
    // Neither window asked the application to exit.
    EXPECT_EQ(exits_.Count(), 0);
}

} // namespace
