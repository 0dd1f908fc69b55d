// The hands of this session as hand files (wire/HandFile.h), for the 历史 board's replay: what
// the client received from the deal to the fourth result, the deal turned into a watcher's (card
// counts only). The other seats' dealt cards are known once the hand is over: each card was
// either played or shown among the results. A hand the client did not see whole (a reconnect's
// gap) is not kept.
#pragma once

#include "results/Namespace.h"
#include "table/Forward.h"
#include "wire/HandFile.h"

#include <QElapsedTimer>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace tolvane::results
{

class HandTape
{
public:
    // A packet its handler took; the ones the message table says a kept hand holds are kept.
    // True when it was the hand's fourth result.
    bool Received(const TableState& table, const wire::Packet& packet);
    // The hand just finished with its fourth result, once; nothing when it was not seen whole.
    std::optional<wire::HandFile> TakeFinished();

    bool Enabled = true; // a replay's own table keeps nothing

private:
    void Finish();

    bool recording_ = false;
    int results_ = 0;
    std::uint8_t ownFlag_ = 0;
    QElapsedTimer clock_;
    wire::HandFile hand_;
    std::array<std::optional<wire::Packet>, 4> infos_; // the latest of each seat
    std::array<std::vector<std::uint32_t>, 4> seen_;   // cards played or left, per seat
    std::optional<wire::HandFile> finished_;
};

} // namespace tolvane::results
