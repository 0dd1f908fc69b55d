#include "results/HandTape.h"

#include "results/LevelNames.h"
#include "results/Namespace.h"
#include "rules/rules.h"
#include "table/TableState.h"
#include "wire/Commands.h"
#include "wire/Messages.h"
#include "wire/ServerMessages.h"

#include <QDateTime>
#include <algorithm>

namespace tolvane::results
{

namespace
{

constexpr std::size_t DeckSize = 54;

int SeatOfFlag(int flag)
{
    switch (flag & 0x0F) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 4:
        return 2;
    case 8:
        return 3;
    default:
        return -1;
    }
}

// A seat's standing after its result, for the next hand's kept introduction: the server
// introduces a player once, on arrival, so without this every later hand would replay the
// coins and level of the session's first.
void CarryResult(wire::Packet& info, const wire::HandResult& result)
{
    std::optional<wire::PlayerInfo> m = wire::DecodePlayerInfo(info);
    if (!m)
        return;
    if (result.outcome == 1) {
        m->coins += result.finalAmount;
        ++m->wins;
    } else if (result.outcome == 2) {
        m->coins -= std::min(m->coins, result.finalAmount);
        ++m->losses;
    }
    if (result.level >= 1 && result.level <= LevelCount)
        m->levelName = LevelName(result.level);
    // Only the changed fields: whatever else the server put in the packet stays as it came.
    const wire::Packet fresh = wire::EncodePlayerInfo(*m);
    for (const auto& [from, to] : {std::pair{96, 104}, {112, 128}, {160, 168}})
        for (int i = from; i < to; ++i)
            info.SetU8(std::size_t(i), fresh.U8(std::size_t(i)));
}

} // namespace

bool HandTape::Received(const TableState& table, const wire::Packet& packet)
{
    // What the message table says a kept hand holds, and nothing else.
    if (!Enabled || !wire::HandKeeps(packet))
        return false;
    const auto add = [this](const wire::Packet& p) {
        if (hand_.packets.size() < wire::HandFileMaxPackets)
            hand_.packets.push_back(
                {std::uint32_t(std::min<qint64>(clock_.elapsed(), 0xFFFFFFFF)), p});
    };
    switch (packet.CommandCode()) {
    case wire::CmdPlayerInfo: {
        const auto info = wire::DecodePlayerInfo(packet);
        const int seat = info ? SeatOfFlag(info->SeatFlag()) : -1;
        if (seat < 0)
            return false;
        // Nobody's: the same form a watcher receives.
        wire::Packet p = packet;
        p.SetU8(wire::SeatFlagOffset, 0);
        infos_[std::size_t(seat)] = p;
        if (recording_)
            add(p);
        return false;
    }
    case wire::CmdHandStart: {
        const auto deal = wire::DecodeHandStart(packet);
        ownFlag_ = table.Seats[0].SeatFlag;
        const int own = SeatOfFlag(ownFlag_);
        if (!deal || own < 0)
            return false;
        recording_ = true;
        results_ = 0;
        clock_.start();
        hand_ = wire::HandFile{};
        hand_.startedMs = QDateTime::currentMSecsSinceEpoch();
        hand_.viewSeat = std::uint8_t(own);
        for (auto& s : seen_)
            s.clear();
        for (int i = 0; i < deal->count && i < int(wire::HandStartCardSlots); ++i)
            hand_.seats[std::size_t(own)].dealt.push_back(deal->cards[std::size_t(i)]);
        for (const auto& info : infos_)
            if (info)
                add(*info);
        // The deal as a watcher gets it: no card, every seat's count.
        wire::HandStart open;
        open.otherFlags = deal->otherFlags;
        open.otherCounts = deal->otherCounts;
        wire::Packet p = wire::EncodeHandStart(open);
        p.SetU8(122, deal->count);
        add(p);
        return false;
    }
    case wire::CmdTurn: {
        const auto turn = wire::DecodeTurn(packet);
        const int seat = turn ? SeatOfFlag(turn->actorFlag) : -1;
        if (!recording_ || seat < 0)
            return false;
        for (int i = 0; i < turn->count && i < int(wire::TurnCardSlots); ++i)
            seen_[std::size_t(seat)].push_back(turn->cards[std::size_t(i)]);
        add(packet);
        return false;
    }
    case wire::CmdHandResult: {
        const auto result = wire::DecodeHandResult(packet);
        const int seat = result ? SeatOfFlag(result->seatFlag) : -1;
        if (seat >= 0 && infos_[std::size_t(seat)])
            CarryResult(*infos_[std::size_t(seat)], *result);
        if (!recording_ || seat < 0)
            return false;
        for (int i = 0; i < result->count && i < int(wire::ResultCardSlots); ++i)
            seen_[std::size_t(seat)].push_back(result->remaining[std::size_t(i)]);
        add(packet);
        if (++results_ != 4)
            return false;
        Finish();
        return true;
    }
    case wire::CmdChat:
        // Public lines only (the table leaves whispers out), and never into the room the rest
        // of the hand needs.
        if (recording_ && hand_.packets.size() < wire::HandFileChatRoom)
            add(packet);
        return false;
    default:
        if (recording_)
            add(packet);
        return false;
    }
}

void HandTape::Finish()
{
    recording_ = false;
    const int own = hand_.viewSeat;
    std::size_t total = 0;
    std::vector<int> ids;
    for (int seat = 0; seat < 4; ++seat) {
        auto& dealt = hand_.seats[std::size_t(seat)].dealt;
        if (seat != own)
            dealt = seen_[std::size_t(seat)];
        else if (std::vector<std::uint32_t> mine = seen_[std::size_t(seat)];
                 mine.size() != dealt.size())
            return; // the own cards played and left must be the own deal
        total += dealt.size();
        for (const std::uint32_t w : dealt)
            ids.push_back(rules::CardIdOf(rules::CardWord(w)));
        const auto info = infos_[std::size_t(seat)]
                              ? wire::DecodePlayerInfo(*infos_[std::size_t(seat)])
                              : std::nullopt;
        std::string name = info ? info->nickname.toStdString() : std::string();
        if (name.size() > wire::HandFileMaxName)
            name.clear();
        hand_.seats[std::size_t(seat)].name = name;
    }
    // Every card of the deck exactly once, or a part of the hand was missed.
    std::sort(ids.begin(), ids.end());
    if (total != DeckSize || std::adjacent_find(ids.begin(), ids.end()) != ids.end())
        return;
    finished_ = std::move(hand_);
    hand_ = wire::HandFile{};
}

std::optional<wire::HandFile> HandTape::TakeFinished()
{
    std::optional<wire::HandFile> out = std::move(finished_);
    finished_.reset();
    return out;
}

} // namespace tolvane::results
