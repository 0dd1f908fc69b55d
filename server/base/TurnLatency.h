// How long the server takes from a packet's arrival to the turn it causes: the kernel's receive
// time stamp of the bytes, and the moment the server read them, to the moment the last seat's
// copy of the turn has been handed to the kernel. Cheap enough to stay on: two fixed histograms.
#pragma once

#include "server/base/Namespace.h"

#include <QString>
#include <cstdint>

namespace tolvane::server::base
{

namespace TurnLatency
{

// Nanoseconds on the clock of the kernel's receive time stamps (CLOCK_REALTIME).
std::int64_t NowNs();
// A packet read at readNs (its bytes received at arrivalNs, 0 when unknown) is being handled.
void Handling(std::int64_t arrivalNs, std::int64_t readNs);
void Handled();
// A turn went out to its table: counted once per packet handled.
void TurnSent();

struct Summary {
    std::uint64_t turns = 0;
    double arrivalMedianMs = 0, arrivalP99Ms = 0, arrivalMaxMs = 0;
    double readMedianMs = 0, readP99Ms = 0, readMaxMs = 0;
};
// What was counted since the last take, and starts afresh.
Summary Take();
// One line: "turn latency: N turns; from arrival median .. ms, p99 .. ms, max .. ms; from read ..."
QString Describe(const Summary& s);

} // namespace TurnLatency

} // namespace tolvane::server::base
