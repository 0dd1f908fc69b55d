#include "replay/HandSteps.h"

#include "replay/Namespace.h"
#include "wire/Commands.h"
#include "wire/Messages.h"
#include "wire/ServerMessages.h"
#include "wire/WatchMessages.h"

#include <QString>
#include <algorithm>

namespace tolvane::replay
{

namespace
{

constexpr int MaxDealt = 14; // the most cards a seat's deal may show

wire::Packet MadePlayerInfo(const wire::HandFile& hand, int seat, std::uint8_t viewFlag)
{
    wire::PlayerInfo m;
    m.recipientFlag = viewFlag;
    const QString name = QString::fromStdString(hand.seats[std::size_t(seat)].name);
    m.nickname = name.isEmpty() ? QStringLiteral("座位%1").arg(seat + 1) : name;
    m.avatar = QStringLiteral("m%1").arg(seat + 1);
    m.account = QStringLiteral("seat%1").arg(seat + 1);
    m.seatWord = std::uint64_t(1u << seat);
    return wire::EncodePlayerInfo(m);
}

wire::Packet MadeDeal(const wire::HandFile& hand, std::uint8_t viewFlag)
{
    wire::HandStart m;
    const int view = hand.viewSeat;
    m.seatFlag = viewFlag;
    const auto& own = hand.seats[std::size_t(view)].dealt;
    m.count = std::uint8_t(own.size());
    std::copy(own.begin(), own.end(), m.cards.begin());
    for (int k = 0; k < 3; ++k) {
        const int seat = (view + 1 + k) % wire::HandFileSeats;
        m.otherFlags[std::size_t(k)] = std::uint8_t(1u << seat);
        m.otherCounts[std::size_t(k)] = std::uint8_t(hand.seats[std::size_t(seat)].dealt.size());
    }
    wire::Packet p = wire::EncodeHandStart(m);
    // A watcher's table counts the bottom seat's cards from here, as the server's watchers do.
    p.SetU8(wire::WatchedSeatZeroCountOffset, m.count);
    return p;
}

} // namespace

std::size_t HandSteps::PacketsAt(int n) const
{
    if (n >= EndPosition() || (plays.empty() && n > 0))
        return packets.size();
    if (n <= 0) {
        // Everything before the first play.
        return plays.empty() ? packets.size() : plays.front() - 1;
    }
    return plays[std::size_t(n - 1)];
}

bool BuildHandSteps(const wire::HandFile& hand, HandSteps& steps, std::string& error)
{
    steps = HandSteps{};
    steps.viewFlag = std::uint8_t(1u << hand.viewSeat);
    for (int seat = 0; seat < wire::HandFileSeats; ++seat) {
        const auto& dealt = hand.seats[std::size_t(seat)].dealt;
        if (dealt.size() > std::size_t(MaxDealt)) {
            error = "seat " + std::to_string(seat) + " was dealt " + std::to_string(dealt.size()) +
                    " cards; a deal holds at most 14";
            return false;
        }
        steps.dealt[std::size_t(seat)] = dealt;
    }

    // Each seat's first player info in the file, if any.
    std::array<int, wire::HandFileSeats> introduced;
    introduced.fill(-1);
    for (std::size_t i = 0; i < hand.packets.size(); ++i)
        if (const auto info = wire::DecodePlayerInfo(hand.packets[i].packet)) {
            const int flag = info->SeatFlag() & 0x0F;
            for (int seat = 0; seat < wire::HandFileSeats; ++seat)
                if (flag == (1 << seat) && introduced[std::size_t(seat)] < 0)
                    introduced[std::size_t(seat)] = int(i);
        }
    const auto add = [&steps](const wire::Packet& p, std::uint32_t ms) {
        steps.packets.push_back(p);
        steps.times.push_back(ms);
    };
    // The bottom seat first: the client takes its own seat from the first player info. A
    // client keeps the infos in seat order, so they are put in this order here too.
    for (int k = 0; k < wire::HandFileSeats; ++k) {
        const int seat = (hand.viewSeat + k) % wire::HandFileSeats;
        const int at = introduced[std::size_t(seat)];
        if (at < 0) {
            add(MadePlayerInfo(hand, seat, steps.viewFlag), 0);
            continue;
        }
        wire::Packet p = hand.packets[std::size_t(at)].packet;
        p.SetU8(wire::SeatFlagOffset, steps.viewFlag);
        add(p, 0);
    }
    // A seat's account, as the client shows it: a second info naming an account already shown
    // is one the client would refuse with a modal box (a server's fault, never a kept hand's).
    std::array<QString, wire::HandFileSeats> shown;
    for (int seat = 0; seat < wire::HandFileSeats; ++seat) {
        const int at = introduced[std::size_t(seat)];
        shown[std::size_t(seat)] =
            at < 0 ? QStringLiteral("seat%1").arg(seat + 1)
                   : wire::DecodePlayerInfo(hand.packets[std::size_t(at)].packet)->account;
    }
    for (int seat = 0; seat < wire::HandFileSeats; ++seat)
        for (int other = 0; other < seat; ++other)
            if (shown[std::size_t(seat)] == shown[std::size_t(other)]) {
                error = "seats " + std::to_string(other) + " and " + std::to_string(seat) +
                        " hold the same account";
                return false;
            }
    bool dealt = false;
    // The turn right after the deal only names who leads: it belongs to the deal, not a play.
    bool leadNamed = false;
    for (std::size_t i = 0; i < hand.packets.size(); ++i) {
        const wire::HandFilePacket& r = hand.packets[i];
        wire::Packet p = r.packet;
        // What the message table says a kept hand holds; the rest is no use to a finished hand.
        if (!wire::HandKeeps(p))
            continue;
        switch (p.CommandCode()) {
        case wire::CmdPlayerInfo: {
            if (std::find(introduced.begin(), introduced.end(), int(i)) != introduced.end())
                continue; // already given, in the bottom seat's order
            const auto info = wire::DecodePlayerInfo(p);
            const int flag = info->SeatFlag() & 0x0F;
            const int seat = flag == 1 ? 0 : flag == 2 ? 1 : flag == 4 ? 2 : flag == 8 ? 3 : -1;
            if (seat < 0 || std::find(shown.begin(), shown.end(), info->account) != shown.end()) {
                error = "packet " + std::to_string(i + 1) +
                        " introduces a player at no seat or one already seated";
                return false;
            }
            shown[std::size_t(seat)] = info->account;
            p.SetU8(wire::SeatFlagOffset, steps.viewFlag);
            break;
        }
        case wire::CmdHandResult:
            if (const auto result = wire::DecodeHandResult(p);
                !result || (result->sign != 1 && result->sign != 2)) {
                error = "packet " + std::to_string(i + 1) + " is a result without a sign";
                return false;
            }
            break;
        case wire::CmdHandStart:
            if (dealt)
                continue;
            p = MadeDeal(hand, steps.viewFlag);
            dealt = true;
            break;
        case wire::CmdTurn:
            if (!dealt) {
                add(MadeDeal(hand, steps.viewFlag), r.offsetMs);
                dealt = true;
            }
            break;
        default:
            break;
        }
        add(p, r.offsetMs);
        if (p.CommandCode() != wire::CmdTurn)
            continue;
        if (!leadNamed && wire::DecodeTurn(p)->count == 0) {
            leadNamed = true;
            continue;
        }
        leadNamed = true;
        steps.plays.push_back(steps.packets.size());
    }
    if (!dealt)
        add(MadeDeal(hand, steps.viewFlag), 0);
    return true;
}

} // namespace tolvane::replay
