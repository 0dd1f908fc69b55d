#include "ChatFixture.h"

#include "chat/TalkWindow.h"
#include "net/PacketTransport.h"
#include "platform/AnsiText.h"
#include "protocol/Dispatcher.h"

#include <QTest>

ChatTable::ChatTable()
{
    qputenv("TOLVANE_NO_SOUND", "1");
    qputenv("TOLVANE_IPC_DIR", dir_.path().toUtf8());
    qputenv("TOLVANE_HOME", dir_.path().toUtf8());
    f.Sound.VoiceFolder = qEnvironmentVariable("TOLVANE_SOURCE_DIR") + "/common/tianjin/";
    const char* names[] = {"Nalice", "Nbob", "Ncarol", "Ndave"};
    for (int p = 0; p < 4; ++p) {
        f.Table.Seats[std::size_t(p)].SeatFlag = std::uint8_t(1 << p);
        f.Table.Seats[std::size_t(p)].Account = QString::fromLatin1(names[p]).mid(1);
        PlayerProfile& who = f.Table.Profiles[std::size_t(p)];
        who.Nickname = QString::fromLatin1(names[p]);
        who.Sex = std::uint8_t(p % 2);
        who.VoiceKind = who.Sex != 0 ? 3 : 2;
        who.VoiceGroup = QStringLiteral("27");
        who.VoiceSet = QStringLiteral("%1").arg(10 * (p + 1));
    }
    f.Table.SeatedActive = true;
    f.show();
}

ChatTable::~ChatTable()
{
    f.hide();
}

Packet ChatTable::ChatMessage(int sender, const QByteArray& gbkText, int target, int voice,
                              int letter, int number)
{
    Packet p;
    p.SetCommandCode(19);
    p[6] = std::uint8_t(sender);
    p[9] = std::uint8_t(voice);
    p[11] = std::uint8_t(target);
    p[13] = std::uint8_t(letter);
    p[15] = std::uint8_t(number);
    for (qsizetype i = 0; i < gbkText.size() && i < 200; ++i)
        p[16 + std::size_t(i)] = std::uint8_t(gbkText[i]);
    return p;
}

void ChatTable::Receive(const Packet& p)
{
    DispatchPacket(f, p);
}

std::vector<Packet> ChatTable::Queued()
{
    std::vector<Packet> out;
    Packet p;
    while (f.Transport.TakeQueued(p))
        out.push_back(p);
    return out;
}

QString ChatTable::TextOf(const Packet& p)
{
    return platform::DecodeDoubleByteText(p.Field(16, 200));
}

QStringList ChatTable::History() const
{
    QStringList lines;
    for (int i = 0; i < f.Talk->Text1->ListCount(); ++i)
        lines << f.Talk->Text1->List(i);
    return lines;
}

QStringList ChatTable::Ticker() const
{
    QStringList lines;
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < f.Sysmsg(k)->ListCount(); ++i)
            lines << f.Sysmsg(k)->List(i);
    return lines;
}

void ChatTable::Type(const QString& text)
{
    QTest::keyClicks(f.Chat, text);
}

void ChatTable::Key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(f.Chat, key, modifiers);
}

void ChatTable::ClickAvatar(int position)
{
    QTest::mouseClick(f.Tou(position), Qt::LeftButton);
}
