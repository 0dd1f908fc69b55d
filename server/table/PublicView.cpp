/*
 * Screens the packets a table sends to every seat and re-emits those watchers may see through
 * published(), keeping on the way what a late joiner needs: each seat's PlayerInfo with its
 * recipient flag cleared, the current card counts, whether a hand runs and the last turn.
 * seatTaken and seatChanged store infos, dealt opens a hand and spends the ready marks, and shared
 * lowers counts on turns and clears the hand state when a hand ends or someone departs.
 * introduction() replays that stored state in the order a reader needs it.
 */
#include "server/table/PublicView.h"

#include "rules/rules.h"
#include "server/table/Namespace.h"
#include "wire/ClientMessages.h"
#include "wire/Messages.h"
#include "wire/ServerMessages.h"

#include <algorithm>

namespace tolvane::server::table
{

namespace
{

// Byte offsets used here: the ready mark inside a stored PlayerInfo, and where the account field
// starts in PlayerInfo and in a quit packet; AccountBytes bytes of each are compared.
constexpr std::size_t ReadyOffset = 208;
constexpr std::size_t InfoAccountOffset = 168;
constexpr std::size_t QuitAccountOffset = 16;
constexpr std::size_t AccountBytes = 16;

bool ValidSeat(int seat)
{
    return seat >= 0 && seat < 4;
}

// The seat whose flag is the packet's offset `at`, or -1 for no single seat.
int SeatOfFlag(const wire::Packet& p, std::size_t at)
{
    // Only a single-bit flag names a seat; 0, or a mixed flag such as 3, gives -1 and the packet
    // updates no seat.
    const int flag = p.U8(at);
    return (flag == 1 || flag == 2 || flag == 4 || flag == 8) ? rules::FlagToIndex(flag) : -1;
}

bool SameAccount(const wire::Packet& info, const wire::Packet& quit)
{
    // Byte-for-byte over the whole account field, so two accounts that differ in any of those
    // bytes are different.
    return std::equal(info.bytes.begin() + InfoAccountOffset,
                      info.bytes.begin() + InfoAccountOffset + AccountBytes,
                      quit.bytes.begin() + QuitAccountOffset);
}

} // namespace

PublicView::PublicView(QObject* parent) : QObject(parent) {}

void PublicView::publish(const wire::Packet& packet)
{
    emit published(packet);
}

// Whatever the table hands over, what is not everyone's stays out, as the message table says: a
// deal (seats get their own cards in it), a whisper, a code it does not name.
void PublicView::shared(const wire::Packet& packet)
{
    // A packet watchers may not see neither changes the stored state nor goes out.
    if (!wire::WatchersSee(packet))
        return;
    // What a late joiner's introduction must reflect.
    switch (packet.CommandCode()) {
    case wire::CmdTurn: {
        // The acting seat's count drops by the cards played (the byte at 17), floored at 0: a
        // count of 5 with 7 played becomes 0. Outside a hand the counts stay as they are.
        const int actor = SeatOfFlag(packet, 6);
        if (inHand_ && ValidSeat(actor))
            counts_[std::size_t(actor)] =
                std::max(0, counts_[std::size_t(actor)] - int(packet.U8(17)));
        // Kept even outside a hand, but introduction() only replays it while a hand runs.
        lastTurn_ = packet;
        break;
    }
    case wire::CmdHandResult:
    case wire::CmdGameOver:
    case wire::CmdDeparture:
        // After this a late joiner gets only the seats' infos.
        inHand_ = false;
        counts_.fill(0);
        lastTurn_.reset();
        break;
    case wire::CmdReady: {
        const int seat = SeatOfFlag(packet, 6);
        // A ready mark for a seat with no stored info is still published but not remembered.
        if (ValidSeat(seat) && infos_[std::size_t(seat)])
            infos_[std::size_t(seat)]->SetU8(ReadyOffset, 1);
        break;
    }
    case wire::CmdPlayerQuit:
        // Matched by account rather than seat, so every seat holding that account's info is
        // cleared.
        for (std::optional<wire::Packet>& info : infos_) {
            if (info && SameAccount(*info, packet))
                info.reset();
        }
        break;
    default:
        break;
    }
    // The state is updated before publishing, so a subscriber that calls introduction() from
    // published() already sees this packet's effect.
    publish(packet);
}

void PublicView::seatChanged(int seat, const wire::Packet& playerInfo)
{
    // Anything other than a PlayerInfo for seats 0 to 3 is ignored.
    if (!ValidSeat(seat) || playerInfo.CommandCode() != wire::CmdPlayerInfo)
        return;
    wire::Packet info = playerInfo;
    // With the recipient flag cleared, the one stored copy reads the same for any watcher.
    info.SetU8(wire::SeatFlagOffset, 0);
    infos_[std::size_t(seat)] = info;
}

void PublicView::seatTaken(int seat, const wire::Packet& playerInfo)
{
    seatChanged(seat, playerInfo);
    // seatChanged stores silently; taking a seat also tells the current subscribers.
    if (ValidSeat(seat) && infos_[std::size_t(seat)])
        publish(*infos_[std::size_t(seat)]);
}

void PublicView::dealt(const std::array<int, 4>& counts)
{
    inHand_ = true;
    counts_ = counts;
    lastTurn_.reset();
    // A new hand: everyone's ready mark is spent.
    for (std::optional<wire::Packet>& info : infos_) {
        if (info)
            info->SetU8(ReadyOffset, 0);
    }
    // Subscribers get the deal as a built HandStart carrying only counts, never the cards.
    publish(handStart());
}

wire::Packet PublicView::handStart() const
{
    wire::HandStart m;
    m.seatFlag = 0;
    m.count = 0;
    // Seats 1 to 3 go in as flags 2, 4 and 8 with their counts clamped to one byte (300 becomes
    // 255); seat 0's count has no slot in the message and is written at its own offset after
    // encoding.
    for (int k = 0; k < 3; ++k) {
        m.otherFlags[std::size_t(k)] = std::uint8_t(1 << (k + 1));
        m.otherCounts[std::size_t(k)] =
            std::uint8_t(std::clamp(counts_[std::size_t(k + 1)], 0, 255));
    }
    wire::Packet p = wire::EncodeHandStart(m);
    p.SetU8(SeatZeroCountOffset, std::uint8_t(std::clamp(counts_[0], 0, 255)));
    return p;
}

std::vector<wire::Packet> PublicView::introduction() const
{
    std::vector<wire::Packet> out;
    for (const std::optional<wire::Packet>& info : infos_) {
        if (info)
            out.push_back(*info);
    }
    // Infos come first so a reader knows the seats before it sees the deal and the turn.
    if (inHand_) {
        out.push_back(handStart());
        if (lastTurn_)
            out.push_back(*lastTurn_);
    }
    return out;
}

} // namespace tolvane::server::table
