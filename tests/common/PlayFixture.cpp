/*
 * Builds the server packets a table test feeds to the client, and drives a MainForm through them.
 * The free builder functions turn plain test values (ints, std::string, SeatedPlayer, card word
 * vectors) into wire structs, narrowing each value to the byte width of its wire field. They then
 * hand the struct to the matching wire encoder. PlayTable shows a window whose seat 0 is preset,
 * and Send runs each packet through DispatchPacket, so SeatFour and Deal replay login, seating and
 * deal in that order. HandWords, Card, Raised and Queued read back seat 0's hand, its card images
 * and the transport's outgoing queue.
 */
#include "PlayFixture.h"

#include "net/PacketTransport.h"
#include "play/HandSelection.h"
#include "protocol/Dispatcher.h"
#include "wire/Commands.h"
#include "wire/ServerMessages.h"

#include <algorithm>

using namespace tolvane::app;

namespace
{

// Converts byte for byte, so each char of s becomes one QChar; bytes above 127 become Latin-1 code
// points, not decoded UTF-8.
QString Latin1(const std::string& s)
{
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

} // namespace

// With the header defaults, LoginResultPacket(1) means result 1, 15 seconds a turn, timeout limit
// 0 and an empty url. Each number is cast to uint8_t, so a value over 255 wraps: turnSeconds 300
// becomes 44.
wire::Packet LoginResultPacket(int result, int turnSeconds, int timeoutLimit,
                               const std::string& url)
{
    wire::Packet p = wire::EncodeLoginResult(
        {std::uint8_t(timeoutLimit), std::uint8_t(turnSeconds), std::uint8_t(result), Latin1(url)});
    // The fixed two-byte token is appended after the encoded fields, in the order given.
    wire::WriteToken(p, {0x34, 0x12});
    return p;
}

// ownFlag goes into recipientFlag of every packet, while seatWord carries the announced player's
// own flag. The double coins value is truncated to uint32_t. Title, voice group and voice set are
// the same fixed strings for every player.
wire::Packet PlayerInfoPacket(int ownFlag, const SeatedPlayer& s)
{
    wire::PlayerInfo m;
    m.recipientFlag = std::uint8_t(ownFlag);
    m.nickname = Latin1(s.nickname);
    m.avatar = Latin1(s.avatar);
    m.sex = std::uint8_t(s.sex);
    m.coins = std::uint32_t(s.coins);
    m.logins = s.logins;
    m.account = Latin1(s.account);
    m.title = QStringLiteral("大");
    m.ready = s.ready ? 1 : 0;
    m.voiceGroup = QStringLiteral("27");
    m.voiceSet = QStringLiteral("10");
    m.seatWord = std::uint8_t(s.flag);
    return wire::EncodePlayerInfo(m);
}

wire::Packet ReadyPacket(int result, const std::string& account)
{
    return wire::EncodeReady({0, std::uint8_t(result), Latin1(account)});
}

// Only as many words as m.cards holds are copied. count is set from cards.size() before the copy.
wire::Packet HandStartPacket(int ownFlag, const std::vector<CardWord>& cards,
                             const std::array<int, 3>& flags, const std::array<int, 3>& counts)
{
    wire::HandStart m;
    m.seatFlag = std::uint8_t(ownFlag);
    m.count = std::uint8_t(cards.size());
    std::copy_n(cards.begin(), std::min(cards.size(), m.cards.size()), m.cards.begin());
    // Index k pairs one other seat's flag with its card count, as in Deal's {2, 4, 8} and {13, 13,
    // 13}.
    for (std::size_t k = 0; k < 3; ++k) {
        m.otherFlags[k] = std::uint8_t(flags[k]);
        m.otherCounts[k] = std::uint8_t(counts[k]);
    }
    return wire::EncodeHandStart(m);
}

// The words are returned in dealt order. Each MakeCard call takes a suit, a rank and the id the
// header says rides in byte 3.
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

// Every numeric argument is cast to uint8_t. Cards past the capacity of m.cards are not copied.
wire::Packet TurnPacket(int actor, int next, int sub, const std::vector<CardWord>& cards, int type,
                        int trickPoints, int total, int totalFlag)
{
    wire::Turn m;
    m.actorFlag = std::uint8_t(actor);
    m.nextFlag = std::uint8_t(next);
    m.subType = std::uint8_t(sub);
    m.count = std::uint8_t(cards.size());
    m.playType = std::uint8_t(type);
    std::copy_n(cards.begin(), std::min(cards.size(), m.cards.size()), m.cards.begin());
    m.trickPoints = std::uint8_t(trickPoints);
    m.totalPoints = std::uint8_t(total);
    m.totalFlag = std::uint8_t(totalFlag);
    return wire::EncodeTurn(m);
}

// The environment points the IPC directory and home at dir_, and sound is switched off. Seat 0
// gets a hand baseline, a play anchor and the account "alice", the same account SeatFour announces
// for flag 1. The window is shown so that Visible, which checks isHidden, reports real visibility.
PlayTable::PlayTable()
{
    qputenv("TOLVANE_NO_SOUND", "1");
    qputenv("TOLVANE_IPC_DIR", dir_.path().toUtf8());
    qputenv("TOLVANE_HOME", dir_.path().toUtf8());
    f.Window.Table.HandBaseLine = 565;
    f.Window.Table.Seats[0].PlayAnchorX = 500;
    f.Window.Table.Seats[0].PlayAnchorY = 430;
    f.Window.Table.Seats[0].Account = QStringLiteral("alice");
    f.Play.State.VoiceSeed = 7;
    f.Window.show();
}

PlayTable::~PlayTable()
{
    f.Window.hide();
}

// The HandlerStatus that DispatchPacket returns is dropped here.
void PlayTable::Send(const wire::Packet& p)
{
    DispatchPacket(f.Parts(), p);
}

// The login result goes first, then the four players with one-bit flags 1, 2, 4 and 8. Nicknames
// are "N" plus the account, e.g. "Nbob", and sex alternates 0, 1, 0, 1.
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

// SeatFour is called with its default here, so the own flag is 1. The deal names seats 2, 4 and 8
// as holding 13 cards each.
void PlayTable::Deal(const std::vector<CardWord>& cards)
{
    SeatFour();
    Send(HandStartPacket(1, cards, {2, 4, 8}, {13, 13, 13}));
}

// Takes the first HandCount words of seat 0's Hand array.
std::vector<CardWord> PlayTable::HandWords() const
{
    const SeatRecord& own = f.Window.Table.Seats[0];
    return {own.Hand.begin(), own.Hand.begin() + own.HandCount};
}

platform::ImageControl* PlayTable::Card(int slot)
{
    return HandCard(f.Window, slot);
}

// A slot with no image reads as not raised rather than being dereferenced.
bool PlayTable::Raised(int slot)
{
    platform::ImageControl* c = Card(slot);
    return c && IsRaised(f.Window, *c);
}

// Takes packets until TakeQueued reports none, so a second call returns only what was queued after
// the first.
std::vector<wire::Packet> PlayTable::Queued()
{
    std::vector<wire::Packet> out;
    wire::Packet p;
    while (f.Window.Transport.TakeQueued(p))
        out.push_back(p);
    return out;
}
