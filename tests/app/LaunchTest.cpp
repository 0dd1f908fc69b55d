/*
 * Checks the client's start from the hall's launch line: parsing with SplitLaunchLine and
 * WatchedTable, the bytes BuildLoginPacket lays out, and then MainForm::Form_Load end to end. The
 * end-to-end tests pair a HallStandIn, which records the commands and codes the hall receives,
 * with a LoopbackServer that records the connections and bytes the client sends. The fixture's
 * exits_ and boxes_, or a local ExitRecorder, show whether the start ended and which message box
 * it raised.
 */
#include "FoundationFixture.h"
#include "TestWait.h"
#include "app/Startup.h"
#include "platform/WindowMessages.h"

#include <unistd.h>

using namespace tolvane::app;

namespace
{

TEST(LaunchLine, SplitsPlayerAndSpectatorLinesAndRefusesBrokenOnes)
{
    // A player line has ten fields, each ended by "$": account, credential, server host and port,
    // location, proxy kind, proxy host and port, proxy user and password.
    const auto player = SplitLaunchLine(
        QStringLiteral("alice$pw$10.0.0.2$7000$二号 房间$5$proxy.lan$1080$bob$secret$"));
    ASSERT_TRUE(player);
    EXPECT_FALSE(player->SpectatorMode);
    const LaunchFields& l = player->Fields;
    EXPECT_EQ(l.AccountName, QStringLiteral("alice"));
    EXPECT_EQ(l.LoginCredential, QStringLiteral("pw"));
    EXPECT_EQ(l.ServerHost, QStringLiteral("10.0.0.2"));
    EXPECT_EQ(l.ServerPort, 7000);
    EXPECT_EQ(l.LocationText, QStringLiteral("二号 房间"));
    EXPECT_EQ(l.ProxyKind, 5);
    EXPECT_EQ(l.ProxyHost, QStringLiteral("proxy.lan"));
    EXPECT_EQ(l.ProxyPort, 1080);
    EXPECT_EQ(l.ProxyUser, QStringLiteral("bob"));
    EXPECT_EQ(l.ProxyPassword, QStringLiteral("secret"));

    // Six fields with no trailing "$" make a spectator line, the sixth being its number;
    // SplitLaunchLine keeps the fraction 1234.5, and only WatchedTable, tested below, refuses it.
    const auto spectator = SplitLaunchLine(QStringLiteral("eve$pw$127.0.0.1$6000$看台$1234.5"));
    ASSERT_TRUE(spectator);
    EXPECT_TRUE(spectator->SpectatorMode);
    EXPECT_EQ(spectator->SpectatorNumber, 1234.5);
    EXPECT_EQ(spectator->Fields.ServerPort, 6000);
    EXPECT_EQ(spectator->Fields.ProxyKind, 0) << "a spectator connects directly";

    const char* broken[] = {
        "alice$pw$127.0.0.1$6000$room$0$$0$$",   // the tenth field lacks its "$"
        "alice$pw$127.0.0.1$6000$room$0$$$$$",   // empty proxy port
        "alice$pw$127.0.0.1$$room$0$$0$$$",      // empty server port
        "alice$pw$127.0.0.1$60x0$room$0$$0$$$",  // not a number
        "alice$pw$127.0.0.1$70000$room$0$$0$$$", // out of range
        "alice$pw$127.0.0.1$6000$room$zero",     // spectator without a number
        "alice$pw$127.0.0.1",                    // spectator cut short
    };
    for (const char* line : broken)
        EXPECT_FALSE(SplitLaunchLine(QString::fromUtf8(line))) << line;
}

// A spectator's line: five fields, the table's number, and the connection fields only when it
// goes through a proxy (then the number once more, so the line never ends in "$").
TEST(LaunchLine, SpectatorLinesCarryTheTableAndTheConnection)
{
    // Rows with ok false give only line and ok; the other members are value-initialised and never
    // read, since the loop skips those rows.
    struct Case {
        const char* line;
        bool ok;
        double table;
        int proxyKind;
        const char* proxyHost;
        int proxyPort;
        const char* proxyUser;
        const char* proxyPassword;
    };
    // A proxied spectator line has twelve fields: the five of the server, the number, proxy kind,
    // host, port, user, password and the number again, which must match. Empty user and password
    // are accepted, and so is kind 0 written out with a blank host and port 0.
    const Case cases[] = {
        {"eve$pw$127.0.0.1$6000$看台$3", true, 3, 0, "", 0, "", ""},
        {"eve$pw$127.0.0.1$6000$看台$3$5$proxy.lan$1080$bob$pa ss$3", true, 3, 5, "proxy.lan", 1080,
         "bob", "pa ss"},
        {"eve$pw$127.0.0.1$6000$看台$12$5$127.0.0.1$1080$$$12", true, 12, 5, "127.0.0.1", 1080, "",
         ""},
        {"eve$pw$127.0.0.1$6000$看台$7$0$$0$$$7", true, 7, 0, "", 0, "", ""},
        {"eve$pw$127.0.0.1$6000$看台$3$5$proxy.lan$1080$bob$pw$4", false},   // numbers differ
        {"eve$pw$127.0.0.1$6000$看台$3$5$proxy.lan$1080$bob$4", false},      // a field short
        {"eve$pw$127.0.0.1$6000$看台$3$5$proxy.lan$port$bob$pw$3", false},   // port not a number
        {"eve$pw$127.0.0.1$6000$看台$3$5$proxy.lan$1080$bob$pw$x$3", false}, // a field too many
        {"eve$pw$127.0.0.1$6000$看台$$5$proxy.lan$1080$bob$pw$", false},     // player-like, cut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto l = SplitLaunchLine(QString::fromUtf8(c.line));
        // A wrong acceptance or refusal stops the whole test here; each accepted line then has
        // every field checked against its row.
        ASSERT_EQ(l.has_value(), c.ok);
        if (!l)
            continue;
        EXPECT_TRUE(l->SpectatorMode);
        EXPECT_EQ(l->SpectatorNumber, c.table);
        EXPECT_EQ(l->Fields.ServerHost, QStringLiteral("127.0.0.1"));
        EXPECT_EQ(l->Fields.ServerPort, 6000);
        EXPECT_EQ(l->Fields.LocationText, QStringLiteral("看台"));
        EXPECT_EQ(l->Fields.ProxyKind, c.proxyKind);
        EXPECT_EQ(l->Fields.ProxyHost, QString::fromUtf8(c.proxyHost));
        EXPECT_EQ(l->Fields.ProxyPort, c.proxyPort);
        EXPECT_EQ(l->Fields.ProxyUser, QString::fromUtf8(c.proxyUser));
        EXPECT_EQ(l->Fields.ProxyPassword, QString::fromUtf8(c.proxyPassword));
    }
    // The table to watch is a whole number the login can carry.
    EXPECT_EQ(WatchedTable(3), 3u);
    // Zero, negatives, fractions and very large values each yield no table.
    for (const double bad : {0.0, -1.0, 1234.5, 5e9})
        EXPECT_FALSE(WatchedTable(bad)) << bad;
}

TEST(LaunchLine, LoginPacketBytes)
{
    wire::Packet p;
    ASSERT_TRUE(BuildLoginPacket(QStringLiteral("abcdefghijklmnop"), QStringLiteral("s3cret"), p));
    wire::Packet expected;
    // Byte 3 holds 18 in each login packet built here; Startup checks the same byte in the one
    // actually sent.
    expected[3] = 18;
    for (int i = 0; i < 16; ++i)
        expected[std::size_t(16 + i)] = std::uint8_t('a' + i);
    for (int i = 0; i < 6; ++i)
        expected[std::size_t(32 + i)] = std::uint8_t("s3cret"[i]);
    EXPECT_EQ(p, expected) << "16-character name fills 16..31, the credential starts at 32";

    // A longer name runs into 32, where the credential overwrites it.
    ASSERT_TRUE(BuildLoginPacket(QStringLiteral("abcdefghijklmnopqr"), QStringLiteral("Z"), p));
    // With 18 characters, 'q' lands at 32 and 'r' at 33; the one-character credential replaces
    // only byte 32.
    EXPECT_EQ(p[32], 'Z');
    EXPECT_EQ(p[33], 'r');
    ASSERT_TRUE(BuildLoginPacket(QStringLiteral("é"), QString(), p));
    // "é" is written as the single byte 0xE9, one byte per character.
    EXPECT_EQ(p[16], 0xE9);

    // Characters outside that single-byte range fail in either field, and a 241-character
    // credential is refused for its length.
    EXPECT_FALSE(BuildLoginPacket(QStringLiteral("张三"), QStringLiteral("pw"), p));
    EXPECT_FALSE(BuildLoginPacket(QStringLiteral("bob"), QStringLiteral("密码"), p));
    EXPECT_FALSE(BuildLoginPacket(QStringLiteral("bob"), QString(241, u'x'), p));
}

class Startup : public FoundationTest
{
};

TEST_F(Startup, ConnectsLogsInAndRefusesASecondInstance)
{
    HallStandIn hall;
    LoopbackServer server;
    MainForm f;
    // The spaces on both sides show the line is trimmed before it is split.
    f.CommandLine = QStringLiteral("  ") + PlayerLine(server.port()) + QStringLiteral(" ");
    f.Form_Load();
    ASSERT_FALSE(exits_.Exited());

    EXPECT_TRUE(f.Window.isVisible());
    EXPECT_EQ(f.Window.Sysmsg(0)->ListCount(), 1);
    EXPECT_EQ(f.Window.Sysmsg(0)->List(0), QStringLiteral("正在连接服务器..."));
    EXPECT_EQ(f.Window.Location->Caption(), QStringLiteral("一号房间"));
    EXPECT_EQ(f.Window.Table.Seats[0].Account, QStringLiteral("alice"));
    // Neither the parsed launch fields nor the raw command line keep the credential, yet it still
    // reaches the login sent below.
    EXPECT_TRUE(f.Lobby.Launch.LoginCredential.isEmpty());
    EXPECT_TRUE(f.CommandLine.isEmpty()) << "the credential does not stay in memory";
    EXPECT_TRUE(f.Window.Transport.PacketMode());
    EXPECT_TRUE(f.Window.TimerBong->isActive());

    // The pump finishes the connection and sends the login straight to the socket.
    ASSERT_TRUE(
        WaitFor([&] { return server.connections() == 1 && server.received().size() >= 272; }));
    const wire::Packet login = PacketOf(server.received(), 0);
    // The bytes on the socket equal the packet the form built and kept in LoginPacket.
    EXPECT_EQ(login, f.LoginPacket);
    EXPECT_EQ(login[3], 18);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(login.data()) + 16, 5), "alice");
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(login.data()) + 32, 6), "s3cret");
    ASSERT_TRUE(WaitFor([&] { return hall.codes().size() >= 2; }));
    EXPECT_EQ(hall.codes(), (std::vector<quint32>{22, 771}));
    EXPECT_EQ(hall.commands().front(), SC_RESTORE) << "start-up restores the hall first";
    EXPECT_TRUE(f.Window.Table.LoggedIn);
    EXPECT_TRUE(f.Window.Pump.ConnectionWatch.Flag);
    EXPECT_FALSE(f.Window.Pump.Connecting.Flag);

    // A second MainForm in the same process is the second instance: it shows the warning box and
    // exits, and the server's connection count stays at one.
    MainForm second;
    second.CommandLine = PlayerLine(server.port());
    second.Form_Load();
    ASSERT_EQ(boxes_.Count(), 1);
    EXPECT_EQ(boxes_.Entries()[0].text, QStringLiteral("Tolvane已经运行！"));
    EXPECT_EQ(boxes_.Entries()[0].caption, QStringLiteral("警告"));
    EXPECT_TRUE(exits_.Exited());
    EXPECT_EQ(server.connections(), 1);
}

TEST_F(Startup, RefusesBlankAndBrokenLinesAndRunsOnlyBesideTheHall)
{
    {
        // With no hall window present, even a well-formed line ends the start, and no box is
        // shown.
        platform::ExitRecorder exits;
        MainForm f;
        f.CommandLine = PlayerLine(1);
        f.Form_Load();
        EXPECT_TRUE(exits.Exited()) << "no hall window";
        EXPECT_EQ(boxes_.Count(), 0);
    }
    // From here a hall window exists, so each refusal comes with a message box.
    HallStandIn hall;
    {
        platform::ExitRecorder exits;
        MainForm f;
        f.CommandLine = QStringLiteral("   ");
        f.Form_Load();
        EXPECT_TRUE(exits.Exited());
        ASSERT_EQ(boxes_.Count(), 1);
        EXPECT_EQ(boxes_.Entries()[0].text, QStringLiteral("本游戏需从游戏大厅中启动！"));
        EXPECT_EQ(boxes_.Entries()[0].caption, QStringLiteral("警告"));
    }
    const char* failing[] = {
        "alice$pw$127.0.0.1$$room$0$$0$$$",     // empty number field
        "alice$pw$127.0.0.1$6000$room$0$$0$$",  // a missing field
        "张三$pw$127.0.0.1$6000$room$0$$0$$$",  // not single-byte text
        "alice$pw$127.0.0.1$port$room$0$$0$$$", // not a number
    };
    for (const char* line : failing) {
        platform::ExitRecorder exits;
        hall.clear();
        MainForm f;
        f.CommandLine = QString::fromUtf8(line);
        f.Form_Load();
        EXPECT_TRUE(exits.Exited()) << line;
        EXPECT_EQ(boxes_.Count(), 1) << "no message: " << line;
        ASSERT_TRUE(WaitFor([&] { return hall.commands().size() >= 2; })) << line;
        EXPECT_EQ(hall.commands().back(), SC_RESTORE) << line;
        EXPECT_FALSE(f.Window.isVisible()) << line;
    }
}

// The hall hands the credential over beside the line, which other users can read in /proc: a
// marked field takes its line from the pipe the marker names; a marker that leads nowhere ends
// the start, and is never sent as a credential.
TEST_F(Startup, TakesTheCredentialHandedOverBesideTheLine)
{
    // Each case swaps the "$s3cret$" field for the marker character U+21D2, then "fd:" and a
    // descriptor number, so the credential must come from that descriptor.
    const struct {
        const char* what;
        QByteArray piped; // nothing: the marker names a descriptor that is not open
        bool starts;
    } cases[] = {
        {"a credential in the pipe", "s3cret\n", true},
        {"the line's end left out", "s3cret", true},
        {"an empty pipe", "", false},
        {"a closed descriptor", QByteArray(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HallStandIn hall;
        LoopbackServer server;
        platform::ExitRecorder exits;
        int ends[2] = {1023, -1}; // far above what the test opens
        // Only cases with piped bytes replace 1023 with a real pipe; its write end is closed after
        // writing, so the client reads up to end of file.
        if (!c.piped.isNull()) {
            ASSERT_EQ(::pipe(ends), 0);
            ASSERT_EQ(::write(ends[1], c.piped.constData(), size_t(c.piped.size())),
                      c.piped.size());
            ::close(ends[1]);
        }
        MainForm f;
        f.CommandLine =
            PlayerLine(server.port())
                .replace(QStringLiteral("$s3cret$"), QStringLiteral("$\u21D2fd:%1$").arg(ends[0]));
        f.Form_Load();
        // An empty pipe ends the start just as a closed descriptor does, and neither opens a
        // connection.
        EXPECT_EQ(exits.Exited(), !c.starts);
        if (!c.starts) {
            EXPECT_EQ(server.connections(), 0);
            continue;
        }
        // The seven-byte compare includes the zero after "s3cret", so byte 38 must be 0: the
        // newline from the pipe is not part of the credential.
        ASSERT_TRUE(WaitFor([&] { return server.received().size() >= 272; }));
        const wire::Packet login = PacketOf(server.received(), 0);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(login.data()) + 32, 7),
                  QByteArray("s3cret", 7));
    }
}

TEST_F(Startup, SizesTheWindowAndScalesTheTableForTheScreen)
{
    HallStandIn hall;
    // At 1280x1024 the 1024x768 table sits at (8, 20) inside a 1040x796 window; at 800x600 the
    // window fills the screen and the table scales by 800 / 1024 = 0.78125, the same ratio as 600
    // / 768.
    struct Case {
        const char* screen;
        QSize window;
        QRect table;
        double scale;
    } cases[] = {
        {"1024x768", {1024, 768}, {0, 0, 1024, 768}, 1.0},
        {"1280x1024", {1040, 796}, {8, 20, 1024, 768}, 1.0},
        {"800x600", {800, 600}, {0, 0, 800, 600}, 0.78125},
    };
    for (const Case& c : cases) {
        // TOLVANE_SCREEN sets the screen size Form_Load sees in this case.
        qputenv("TOLVANE_SCREEN", c.screen);
        MainForm f;
        // Proxy kind 7: nothing connects.
        f.CommandLine = QStringLiteral("a$b$127.0.0.1$1$房间名字是十一个字啊啊$7$$0$$$");
        f.Form_Load();
        ASSERT_FALSE(exits_.Exited()) << c.screen;
        EXPECT_EQ(f.Window.size(), c.window) << c.screen;
        EXPECT_EQ(f.Window.Pic1->geometry(), c.table) << c.screen;
        EXPECT_EQ(f.Window.LayoutScaleX, c.scale) << c.screen;
        EXPECT_EQ(f.Window.LayoutScaleY, c.scale) << c.screen;
        EXPECT_EQ(f.Window.Winsock1->State(), platform::Winsock::sckClosed) << c.screen;
        EXPECT_FALSE(f.Window.TimerBong->isActive()) << c.screen;
        // The small table picture is decoded only for the layout that shows it.
        EXPECT_EQ(f.Window.Pic2->Picture().isNull(), c.scale == 1.0) << c.screen;

        const double s = c.scale;
        // At scale 0.78125, 38 becomes 29.69, rounded to 30, and 615 becomes 480.47, rounded to
        // 480, less 20 gives 460; at scale 1.0 the point is (38, 595).
        EXPECT_EQ(f.Window.ImgDefen0->geometry().topLeft(),
                  QPoint(qRound(38 * s), qRound(615 * s) - 20));
        // The other seats' lines sit in their own places of the top bar, the value under the
        // caption, between the seat's avatar and its name.
        for (int p = 1; p < 4; ++p) {
            EXPECT_GT(f.Window.ImgDefen(p)->x(), f.Window.Tou(p)->geometry().right());
            EXPECT_LT(f.Window.ImgDefen(p)->geometry().right(), f.Window.Nid(p)->x());
            EXPECT_EQ(f.Window.LblDefen(p)->x(), f.Window.ImgDefen(p)->x());
            EXPECT_GT(f.Window.LblDefen(p)->y(), f.Window.ImgDefen(p)->y());
        }
        EXPECT_EQ(f.Window.LblDefen0->x(),
                  f.Window.ImgDefen0->x() + f.Window.ImgDefen0->width() + 2);
        // At scale 0.78125 the width is 97 × 0.78125 = 75.78, rounded to 76.
        EXPECT_EQ(f.Window.LblDefen0->width(), qRound(97 * s));
        EXPECT_FALSE(f.Window.LblDefen0->isVisibleTo(&f.Window));
        EXPECT_EQ(f.Window.lab_fenshu->x(), f.Window.LblDefen0->x());
        // The bottom bar's lower edge meets the table picture's bottom at each screen size.
        EXPECT_EQ(f.Window.imgDilan->y() + f.Window.imgDilan->height(), f.Window.Pic1->height())
            << c.screen;
        // An 11-character room name is shown two points smaller.
        const double roomFont = (s < 1 ? 10 : platform::LabelControl().FontSize()) - 2;
        // At full size the room label starts from the LabelControl default font size; scaled down
        // it starts from 10, so it shows at 8.
        EXPECT_EQ(f.Window.Location->FontSize(), roomFont) << c.screen;
    }
}

} // namespace
