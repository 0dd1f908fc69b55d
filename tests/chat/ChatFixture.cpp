/*
 * Builds a seated four-seat table for the chat tests and helpers to drive it: packets are built
 * with the wire encoder, fed through the protocol dispatcher, and whatever the window sends back
 * is drained from its transport queue. The constructor sets the sound, window-message and home
 * environment variables before the window is shown, so the table runs silent inside the fixture's
 * temporary directory. History and Ticker read back the talk window's list and the two
 * system-message lists. Type, Key and ClickAvatar drive the table window with simulated keyboard
 * and mouse input.
 */
#include "ChatFixture.h"

#include "chat/ChatEvents.h"
#include "chat/PhraseWindow.h"
#include "chat/ReceivedChat.h"
#include "chat/TalkWindow.h"
#include "net/PacketTransport.h"
#include "protocol/Dispatcher.h"
#include "wire/ClientMessages.h"
#include "wire/Text.h"

#include <QTest>

using namespace tolvane::chat;

ChatClient::ChatClient()
{
    // Both chat windows are created as children of the table window before the events are
    // connected, so the connection sees them in place.
    Chat.Talk = new TalkWindow(&Window);
    Chat.huifu = new PhraseWindow(&Window);
    ConnectChatEvents(Chat, Audio, Window);
}

tolvane::protocol::ClientParts ChatClient::Parts()
{
    // Brace order must follow the member order of ClientParts, since the parts are bound by
    // position.
    return {Window, Audio, Chat, Results, Lobby, Play, Reconnect};
}

ChatTable::ChatTable()
{
    qputenv("TOLVANE_NO_SOUND", "1");
    qputenv("TOLVANE_IPC_DIR", dir_.path().toUtf8());
    qputenv("TOLVANE_HOME", dir_.path().toUtf8());
    // The voice files are read from the source tree, so the played paths in the tests can be
    // compared against this folder.
    f.Audio.Sound.VoiceFolder = qEnvironmentVariable("TOLVANE_SOURCE_DIR") + "/common/tianjin/";
    const char* names[] = {"Nalice", "Nbob", "Ncarol", "Ndave"};
    for (int p = 0; p < 4; ++p) {
        // Positions 0..3 get seat flags 1, 2, 4 and 8; position 0 is the user's own seat.
        f.Window.Table.Seats[std::size_t(p)].SeatFlag = std::uint8_t(1 << p);
        // The account is the nickname without its first character.
        f.Window.Table.Seats[std::size_t(p)].Account = QString::fromLatin1(names[p]).mid(1);
        SeatProfile& who = f.Window.Table.Profiles[std::size_t(p)];
        who.Nickname = QString::fromLatin1(names[p]);
        // Even positions are sex 0 with voice kind 2, odd ones sex 1 with kind 3; sets run "10",
        // "20", "30", "40", so position 1 is set "20", sex 1, kind 3.
        who.Sex = std::uint8_t(p % 2);
        who.VoiceKind = who.Sex != 0 ? 3 : 2;
        who.VoiceGroup = QStringLiteral("27");
        who.VoiceSet = QStringLiteral("%1").arg(10 * (p + 1));
    }
    f.Window.Table.SeatedActive = true;
    f.Window.show();
}

ChatTable::~ChatTable()
{
    f.Window.hide();
}

wire::Packet ChatTable::ChatMessage(int sender, const QByteArray& gbkText, int target, int voice,
                                    int letter, int number)
{
    wire::Chat m;
    m.seatFlag = std::uint8_t(sender);
    m.voice = std::uint8_t(voice);
    m.target = std::uint8_t(target);
    m.voiceLetter = std::uint8_t(letter);
    m.voiceNumber = std::uint8_t(number);
    wire::Packet p = wire::EncodeChat(m);
    // The bytes as given, so that a test can send text no encoder would write.
    wire::WriteSingleByteText(p, wire::TextOffset, wire::ChatTextWidth, gbkText);
    return p;
}

wire::HandlerStatus ChatTable::Receive(const wire::Packet& p)
{
    return tolvane::protocol::DispatchPacket(f.Parts(), p);
}

std::vector<wire::Packet> ChatTable::Queued()
{
    std::vector<wire::Packet> out;
    wire::Packet p;
    // TakeQueued returns false once the queue is empty, so this drains every queued packet in
    // order.
    while (f.Window.Transport.TakeQueued(p))
        out.push_back(p);
    return out;
}

QString ChatTable::TextOf(const wire::Packet& p)
{
    // The chat text field starts at byte 16 and is 200 bytes long, decoded as double-byte text.
    return wire::DecodeDoubleByteText(p.Field(16, 200));
}

QStringList ChatTable::History() const
{
    QStringList lines;
    for (int i = 0; i < f.Chat.Talk->Text1->ListCount(); ++i)
        lines << f.Chat.Talk->Text1->List(i);
    return lines;
}

QStringList ChatTable::Ticker() const
{
    QStringList lines;
    // List 0 comes before list 1, so the older ticker line comes first.
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < f.Window.Sysmsg(k)->ListCount(); ++i)
            lines << f.Window.Sysmsg(k)->List(i);
    return lines;
}

void ChatTable::Type(const QString& text)
{
    QTest::keyClicks(f.Window.Chat, text);
}

void ChatTable::Key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(f.Window.Chat, key, modifiers);
}

void ChatTable::ClickAvatar(int position)
{
    QTest::mouseClick(f.Window.Tou(position), Qt::LeftButton);
}
