#include "PlayFixture.h"

#include "net/PacketTransport.h"
#include "play/HandSelection.h"
#include "protocol/Dispatcher.h"

namespace
{

void PutText(Packet& p, std::size_t offset, const std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i)
        p.SetU8(offset + i, std::uint8_t(text[i]));
}

} // namespace

Packet LoginResultPacket(int result, int turnSeconds, int timeoutLimit, const std::string& url)
{
    Packet p;
    p.SetCommandCode(18);
    p[9] = std::uint8_t(timeoutLimit);
    p[11] = std::uint8_t(turnSeconds);
    p[15] = std::uint8_t(result);
    PutText(p, 16, url);
    p[260] = 0x34;
    p[261] = 0x12;
    return p;
}

Packet PlayerInfoPacket(int ownFlag, const SeatedPlayer& s)
{
    Packet p;
    p.SetCommandCode(20);
    p[6] = std::uint8_t(ownFlag);
    PutText(p, 16, s.nickname);
    PutText(p, 48, s.avatar);
    p[64] = std::uint8_t(s.sex);
    p.SetU32(96, std::uint32_t(s.coins));
    p.SetU32(152, s.logins);
    PutText(p, 168, s.account);
    p[184] = 0xB4; // 大 in GBK
    p[185] = 0xF3;
    p[208] = s.ready ? 1 : 0;
    PutText(p, 210, "27");
    PutText(p, 218, "10");
    p[226] = std::uint8_t(s.flag);
    return p;
}

Packet ReadyPacket(int result, const std::string& account)
{
    Packet p;
    p.SetCommandCode(23);
    p[15] = std::uint8_t(result);
    PutText(p, 16, account);
    return p;
}

Packet HandStartPacket(int ownFlag, const std::vector<CardWord>& cards,
                       const std::array<int, 3>& flags, const std::array<int, 3>& counts)
{
    Packet p;
    p.SetCommandCode(1);
    p[6] = std::uint8_t(ownFlag);
    p[8] = std::uint8_t(cards.size());
    for (std::size_t i = 0; i < cards.size(); ++i)
        p.SetU32(16 + 4 * i, std::uint32_t(cards[i]));
    for (std::size_t k = 0; k < 3; ++k) {
        p[116 + k] = std::uint8_t(flags[k]);
        p[119 + k] = std::uint8_t(counts[k]);
    }
    return p;
}

std::vector<CardWord> ThirteenCards()
{
    return {rules::MakeCard(rules::Hearts, 4, 26),   rules::MakeCard(rules::Spades, 13, 11),
            rules::MakeCard(rules::Hearts, 10, 34),  rules::MakeCard(rules::Clubs, 5, 14),
            rules::MakeCard(rules::Spades, 14, 49),  rules::MakeCard(rules::Hearts, 14, 36),
            rules::MakeCard(rules::Diamonds, 12, 8), rules::MakeCard(rules::Clubs, 9, 18),
            rules::MakeCard(rules::Spades, 9, 44),   rules::MakeCard(rules::Hearts, 8, 30),
            rules::MakeCard(rules::Diamonds, 7, 3),  rules::MakeCard(rules::Clubs, 6, 15),
            rules::MakeCard(rules::Spades, 4, 39)};
}

Packet TurnPacket(int actor, int next, int sub, const std::vector<CardWord>& cards, int type,
                  int trickPoints, int total, int totalFlag)
{
    Packet p;
    p.SetCommandCode(6);
    p[6] = std::uint8_t(actor);
    p[11] = std::uint8_t(next);
    p[15] = std::uint8_t(sub);
    p[17] = std::uint8_t(cards.size());
    p[18] = std::uint8_t(type);
    for (std::size_t i = 0; i < cards.size(); ++i)
        p.SetU32(20 + 4 * i, std::uint32_t(cards[i]));
    p[152] = std::uint8_t(trickPoints);
    p[153] = std::uint8_t(total);
    p[154] = std::uint8_t(totalFlag);
    return p;
}

PlayTable::PlayTable()
{
    qputenv("TOLVANE_NO_SOUND", "1");
    qputenv("TOLVANE_IPC_DIR", dir_.path().toUtf8());
    qputenv("TOLVANE_HOME", dir_.path().toUtf8());
    f.Table.HandBaseLine = 565;
    f.Table.Seats[0].PlayAnchorX = 500;
    f.Table.Seats[0].PlayAnchorY = 430;
    f.Table.Seats[0].Account = QStringLiteral("alice");
    f.Play.VoiceSeed = 7;
    f.show();
}

PlayTable::~PlayTable()
{
    f.hide();
}

void PlayTable::Send(const Packet& p)
{
    DispatchPacket(f, p);
}

void PlayTable::SeatFour(int ownFlag)
{
    Send(LoginResultPacket(1));
    const char* names[] = {"alice", "bob", "carol", "dave"};
    const int flags[] = {1, 2, 4, 8};
    for (int i = 0; i < 4; ++i) {
        SeatedPlayer s;
        s.flag = flags[i];
        s.account = names[i];
        s.nickname = std::string("N") + names[i];
        s.sex = i % 2;
        Send(PlayerInfoPacket(ownFlag, s));
    }
}

void PlayTable::Deal(const std::vector<CardWord>& cards)
{
    SeatFour();
    Send(HandStartPacket(1, cards, {2, 4, 8}, {13, 13, 13}));
}

std::vector<CardWord> PlayTable::HandWords() const
{
    const SeatRecord& own = f.Table.Seats[0];
    return {own.Hand.begin(), own.Hand.begin() + own.HandCount};
}

platform::ImageControl* PlayTable::Card(int slot)
{
    return HandCard(f, slot);
}

bool PlayTable::Raised(int slot)
{
    platform::ImageControl* c = Card(slot);
    return c && IsRaised(f, *c);
}

std::vector<Packet> PlayTable::Queued()
{
    std::vector<Packet> out;
    Packet p;
    while (f.Transport.TakeQueued(p))
        out.push_back(p);
    return out;
}
