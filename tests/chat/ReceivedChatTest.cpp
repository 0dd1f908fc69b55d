// Lines from the table: how each form is shown, the ticker, the blink and the spoken phrases.
#include "ChatFixture.h"
#include "chat/TalkWindow.h"
#include "wire/Text.h"

#include <QScrollBar>

using namespace tolvane::chat;

namespace
{

QByteArray Gbk(const QString& text)
{
    return wire::EncodeAnsi(text);
}

struct ReceivedCase {
    const char* name;
    int sender;
    int target;
    QString text;
    QString shown;
    bool blinks;
};

} // namespace

using Receiving = ChatTable;

TEST_F(Receiving, EachFormIsShownFromTheUsersSide)
{
    const std::vector<ReceivedCase> cases = {
        {"public from another seat", 2, 0, "Nbob说道： hi", "Nbob说道： hi", true},
        {"own echo", 1, 0, "Nalice说道： hi Nalice", "你说道： hi Nalice", false},
        {"whisper to me", 2, 1, "hi", "Nbob对你说道： hi", true},
        {"whisper from me", 1, 4, "hi", "你对Ncarol说道： hi", false},
        {"whisper between others", 2, 8, "hi", "Nbob对Ndave说道： hi", true},
        {"server line", 0, 0, "服务器将在5分钟后维护", "服务器将在5分钟后维护", true},
        {"own whisper to an unknown seat, sent as a public line", 1, 0, "Nalice对Nbob说 ：hi",
         "你对Nbob说 ：hi", false},
        {"markup is text", 8, 0, "<b>Ndave</b>说道： <i>x</i>", "<b>Ndave</b>说道： <i>x</i>",
         true},
        {"filtered after composing", 2, 0, "Nbob说道： shit happens", "Nbob说道：  happens", true},
        {"sender flag with stray high bits", 0x22, 0, "Nbob说道： hi", "Nbob说道： hi", true},
    };
    for (const ReceivedCase& c : cases) {
        SCOPED_TRACE(c.name);
        f.Chat.Talk->Text1->Clear();
        f.Window.Pump.ChatBlink.Clear();
        f.Window.Pump.ChatBlinkCount = 0;
        Receive(ChatMessage(c.sender, Gbk(c.text), c.target));
        EXPECT_EQ(History(), QStringList{c.shown});
        EXPECT_EQ(f.Window.Pump.ChatBlink.Flag, c.blinks);
        EXPECT_EQ(f.Window.Pump.ChatBlinkCount, c.blinks ? 8 : 0);
    }
}

// A spectator's bottom seat is another player: its lines read like any other seat's.
TEST_F(Receiving, ASpectatorsBottomSeatIsNotTheUser)
{
    f.Window.Table.SpectatorMode = true;
    const std::vector<ReceivedCase> cases = {
        {"public from the bottom seat", 1, 0, "Nalice说道： hi Nalice", "Nalice说道： hi Nalice",
         true},
        {"whisper from the bottom seat", 1, 4, "hi", "Nalice对Ncarol说道： hi", true},
        {"whisper to the bottom seat", 2, 1, "hi", "Nbob对Nalice说道： hi", true},
        {"public from another seat", 2, 0, "Nbob说道： hi", "Nbob说道： hi", true},
    };
    for (const ReceivedCase& c : cases) {
        SCOPED_TRACE(c.name);
        f.Chat.Talk->Text1->Clear();
        f.Window.Pump.ChatBlink.Clear();
        f.Window.Pump.ChatBlinkCount = 0;
        Receive(ChatMessage(c.sender, Gbk(c.text), c.target));
        EXPECT_EQ(History(), QStringList{c.shown});
        EXPECT_EQ(f.Window.Pump.ChatBlink.Flag, c.blinks);
    }
}

TEST_F(Receiving, TheTickerKeepsTheLastTwoLinesCutAt45Columns)
{
    Receive(ChatMessage(2, "one"));
    EXPECT_EQ(Ticker(), (QStringList{"one"}));
    Receive(ChatMessage(2, "two"));
    EXPECT_EQ(Ticker(), (QStringList{"one", "two"}));
    Receive(ChatMessage(2, "three"));
    EXPECT_EQ(Ticker(), (QStringList{"two", "three"}));

    // 60 columns: two history lines, the second indented; a player's line shows its first 45
    // columns in the ticker, a server's line both rows, and a Chinese character takes two.
    for (int i = 0; i < 30; ++i)
        f.Chat.Talk->Text1->AddItem(QString::number(i));
    const QByteArray sixty(60, 'x');
    Receive(ChatMessage(2, sixty));
    EXPECT_EQ(Ticker().last(), QString(45, 'x'));
    Receive(ChatMessage(2, Gbk(QString(30, QChar(0x724C))))); // 牌 ×30
    EXPECT_EQ(Ticker().last(), QString(23, QChar(0x724C)));
    Receive(ChatMessage(0, Gbk(QString(30, QChar(0x724C)))));
    EXPECT_EQ(Ticker(), (QStringList{QString(23, QChar(0x724C)), QString(7, QChar(0x724C))}));
    Receive(ChatMessage(0, sixty));
    EXPECT_EQ(Ticker(), (QStringList{QString(45, 'x'), QString(15, 'x')}));
    const QStringList history = History();
    ASSERT_GE(history.size(), 2);
    EXPECT_EQ(history[history.size() - 2], QString(45, 'x'));
    EXPECT_EQ(history.last(), " " + QString(15, 'x'));
    // Scrolled as far down as the list goes.
    EXPECT_GT(f.Chat.Talk->Text1->TopIndex(), 0);
    EXPECT_EQ(f.Chat.Talk->Text1->TopIndex(), f.Chat.Talk->Text1->verticalScrollBar()->maximum());

    // Nothing left after the filter: no history line, an empty ticker line.
    Receive(ChatMessage(0, "fuckshit"));
    EXPECT_EQ(Ticker(), (QStringList{QString(15, 'x'), QString()}));
    EXPECT_EQ(History().last(), " " + QString(15, 'x'));
}

TEST_F(Receiving, OddBytesNeverCrashOrSpillOver)
{
    // 200 bytes of text with no terminator, a lead byte cut off at the end of the field, and the
    // bytes behind the field that must not be read as text.
    wire::Packet p = ChatMessage(2, QByteArray(199, 'a') + char(0xB0));
    for (std::size_t i = 216; i < 260; ++i)
        p[i] = 'Z';
    Receive(p);
    const QString all = History().join(QString());
    EXPECT_FALSE(all.contains('Z'));
    EXPECT_EQ(all.count('a'), 199);
    // Bytes that are not GBK.
    Receive(ChatMessage(2, QByteArray("\xFF\xFF\x80\x20ok", 6)));
    EXPECT_TRUE(History().last().endsWith("ok"));
    // A whisper naming empty seats.
    f.Window.Table.Profiles[3] = SeatProfile{};
    Receive(ChatMessage(8, "hi", 8));
    EXPECT_EQ(History().last(), QStringLiteral("对说道： hi"));
    EXPECT_TRUE(exits_.Count() == 0 && boxes_.Count() == 0);
}

TEST_F(Receiving, AVoicePhrasePlaysTheSendersFileButNotOnTheOwnEcho)
{
    const QString folder = f.Audio.Sound.VoiceFolder;
    // Position 1 (Nbob): set "20", male.
    Receive(ChatMessage(2, Gbk("Nbob说道： 你好"), 0, 1, 'a', 3));
    EXPECT_EQ(f.Audio.Sound.CurrentPath(), folder + "v272013a3.wav");

    // Nothing new plays; a missing file (phrase 99) still stops what was playing.
    struct Silent {
        const char* name;
        wire::Packet packet;
        bool stopsCurrent;
    };
    const std::vector<Silent> silent = {
        {"own echo", ChatMessage(1, "x", 0, 1, 'a', 3), false},
        {"voice flag not 1", ChatMessage(2, "x", 0, 2, 'a', 3), false},
        {"unknown phrase number", ChatMessage(4, "x", 0, 1, 'a', 99), true},
        {"letter that would leave the folder", ChatMessage(4, "x", 0, 1, '/', 3), false},
        {"seat with a strange voice group", ChatMessage(8, "x", 0, 1, 'a', 3), false},
    };
    f.Window.Table.Profiles[3].VoiceGroup = QStringLiteral("../..");
    for (const Silent& s : silent) {
        SCOPED_TRACE(s.name);
        f.Audio.Sound.PlaySound(folder + "v271002a1.wav", false);
        Receive(s.packet);
        EXPECT_EQ(f.Audio.Sound.CurrentPath(),
                  s.stopsCurrent ? QString() : folder + "v271002a1.wav");
    }
}
