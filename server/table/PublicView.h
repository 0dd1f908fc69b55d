// What anyone at a table may see, as the packets a client reads: player infos, ready marks, the
// deal as card counts, turns with their plays, results, departures, game-over notices, public
// chat and system lines. Never a card still in a hand, never a whisper. The table hands it what
// it sends to every seat alike and the deal; watchers and the hand recorder subscribe to
// published() and, when they join late, start from introduction().
//
// The recipient flag (offset 6 of PlayerInfo and HandStart) is 0: the stream is nobody's seat.
// Its HandStart carries no card word (8 = 0), the flags and counts of seats 1..3 at 116..121 as
// seen from seat 0, and seat 0's own count at 122.
#pragma once

#include "server/table/Namespace.h"
#include "wire/Packet.h"
#include "wire/WatchMessages.h"

#include <QObject>
#include <array>
#include <optional>
#include <vector>

namespace tolvane::server::table
{

class PublicView : public QObject
{
    Q_OBJECT
public:
    static constexpr std::size_t SeatZeroCountOffset = wire::WatchedSeatZeroCountOffset;

    explicit PublicView(QObject* parent = nullptr);

    // A packet the table sends to every seat alike (turns, results, ready marks, departures,
    // notices, public chat and system lines).
    void shared(const wire::Packet& packet);
    // Someone took seat: their PlayerInfo as any recipient reads it (the recipient flag is
    // cleared here).
    void seatTaken(int seat, const wire::Packet& playerInfo);
    // The seat's profile changed without news to the table (coins after a hand): kept for
    // late joiners only.
    void seatChanged(int seat, const wire::Packet& playerInfo);
    // A hand was dealt with these counts (seat order).
    void dealt(const std::array<int, 4>& counts);

    // What a late joiner needs to read the stream from here: every seat's PlayerInfo and, during
    // a hand, the deal as it stands (current counts) and the last turn.
    std::vector<wire::Packet> introduction() const;
    bool inHand() const { return inHand_; }
    const std::array<int, 4>& counts() const { return counts_; }

signals:
    void published(const wire::Packet& packet);

private:
    void publish(const wire::Packet& packet);
    wire::Packet handStart() const;

    std::array<std::optional<wire::Packet>, 4> infos_;
    std::array<int, 4> counts_{};
    bool inHand_ = false;
    std::optional<wire::Packet> lastTurn_;
};

} // namespace tolvane::server::table
