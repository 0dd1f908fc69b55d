// A table's chat: who may speak (the moderation gate), how fast (a burst, then one line per
// IntervalMs per seat), and where a line goes (everyone, or the sender and its whisper's
// target). It decides; GameTable sends what it decided.
#pragma once

#include "server/base/TokenBucket.h"
#include "server/table/Namespace.h"
#include "wire/ClientMessages.h"
#include "wire/Packet.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace tolvane::server::table
{

class TableChat
{
public:
    static constexpr int IntervalMs = 800; // the client's own pace
    // Says whether account may chat: empty, or the line the sender alone is shown instead.
    using Gate = std::function<QString(const QByteArray& account)>;

    struct Line {
        enum class Fate {
            Public,   // to every seat
            Whisper,  // to the sender and `target`
            Muted,    // the gate's line to the sender alone
            Dropped,  // too fast
            NoTarget, // a whisper to an empty seat or to no seat
        };
        Fate fate = Fate::Dropped;
        wire::Packet packet;       // what to send, for Public, Whisper and Muted
        int target = -1;           // the whispered seat
        bool firstDropped = false; // the first line dropped of a flood (logged once)
    };

    explicit TableChat(int burst) : burst_(burst) {}
    void setGate(Gate gate) { gate_ = std::move(gate); }
    // The burst of seats taken from now on.
    void setBurst(int burst) { burst_ = burst; }
    // A person sits down: a fresh pace. A bot's seat, or an empty one, has none.
    void seatTaken(int seat) { pace_[std::size_t(seat)].emplace(IntervalMs, burst_); }
    void seatFreed(int seat) { pace_[std::size_t(seat)].reset(); }

    // A line from seat (its account and nickname) at nowMs; occupied says which seats are taken.
    Line receive(int seat, const QByteArray& account, const QString& nickname, wire::Chat chat,
                 const std::array<bool, 4>& occupied, qint64 nowMs);

    // A public line shows as its text, which the sender starts with its own name; one that does
    // not gets the real name put in front.
    static QString PublicText(const QString& nickname, const QString& text);

private:
    int burst_;
    Gate gate_;
    std::array<std::optional<TokenBucket>, 4> pace_;
};

} // namespace tolvane::server::table
