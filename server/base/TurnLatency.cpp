/*
 * Times each handled packet up to the turn it sends, using one process-wide state. Handling()
 * stamps the start. TurnSent() records once into both histograms and clears the flag, so later
 * sends for the same packet count nothing. Handled() closes a packet that sent no turn. Take()
 * reads both histograms and empties them.
 */
#include "server/base/TurnLatency.h"

#include "server/base/LatencyHistogram.h"
#include "server/base/MetricsRegistry.h"
#include "server/base/Namespace.h"

#include <ctime>

namespace tolvane::server::base
{

namespace
{

struct LatencyState {
    LatencyHistogram fromArrival;
    LatencyHistogram fromRead;
    std::int64_t arrivalNs = 0;
    std::int64_t readNs = 0;
    bool handling = false;
};

LatencyState& Current()
{
    static LatencyState state;
    return state;
}

} // namespace

namespace TurnLatency
{

std::int64_t NowNs()
{
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void Handling(std::int64_t arrivalNs, std::int64_t readNs)
{
    LatencyState& s = Current();
    // With no kernel time stamp (0 or less), arrival falls back to the read time, so both
    // histograms then record the same span.
    s.arrivalNs = arrivalNs > 0 ? arrivalNs : readNs;
    s.readNs = readNs;
    s.handling = true;
}

void Handled()
{
    Current().handling = false;
}

void TurnSent()
{
    LatencyState& s = Current();
    if (!s.handling)
        return; // a turn of the server's own making (a bot, a timeout)
    s.handling = false;
    const std::int64_t now = NowNs();
    // The histograms take microseconds (ns / 1000), while the metric takes seconds (ns / 1e9).
    s.fromArrival.record((now - s.arrivalNs) / 1000);
    MetricsRegistry::Global().observe("tolvane_turn_latency_seconds", (now - s.arrivalNs) / 1e9);
    s.fromRead.record((now - s.readNs) / 1000);
}

Summary Take()
{
    LatencyState& s = Current();
    Summary out;
    out.turns = s.fromRead.count();
    // The recorded values are microseconds, so dividing by 1000 reports milliseconds.
    out.arrivalMedianMs = s.fromArrival.quantile(0.5) / 1000;
    out.arrivalP99Ms = s.fromArrival.quantile(0.99) / 1000;
    out.arrivalMaxMs = double(s.fromArrival.max()) / 1000;
    out.readMedianMs = s.fromRead.quantile(0.5) / 1000;
    out.readP99Ms = s.fromRead.quantile(0.99) / 1000;
    out.readMaxMs = double(s.fromRead.max()) / 1000;
    s.fromArrival.clear();
    s.fromRead.clear();
    return out;
}

QString Describe(const Summary& s)
{
    return QStringLiteral(
               "turn latency: %1 turns; from arrival median %2 ms, p99 %3 ms, max %4 ms; "
               "from read median %5 ms, p99 %6 ms, max %7 ms")
        .arg(s.turns)
        .arg(s.arrivalMedianMs, 0, 'f', 3)
        .arg(s.arrivalP99Ms, 0, 'f', 3)
        .arg(s.arrivalMaxMs, 0, 'f', 3)
        .arg(s.readMedianMs, 0, 'f', 3)
        .arg(s.readP99Ms, 0, 'f', 3)
        .arg(s.readMaxMs, 0, 'f', 3);
}

} // namespace TurnLatency

} // namespace tolvane::server::base
