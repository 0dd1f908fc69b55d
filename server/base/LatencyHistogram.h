// Durations in microseconds counted into fixed log-linear buckets (16 to a doubling, so a
// percentile is within about 3 %): recording costs an index computation, never an allocation.
#pragma once

#include "server/base/Namespace.h"

#include <array>
#include <cstdint>

namespace tolvane::server::base
{

class LatencyHistogram
{
public:
    static constexpr int SubBuckets = 16;
    static constexpr int Buckets = 29 * SubBuckets; // up to 2^32 µs, about 71 minutes

    void record(std::int64_t micros);
    void clear() { *this = LatencyHistogram{}; }
    std::uint64_t count() const { return count_; }
    std::int64_t max() const { return max_; }
    // The q-quantile (0..1) in microseconds: the middle of the bucket it falls in (0 when empty).
    double quantile(double q) const;

    static int BucketOf(std::int64_t micros);
    // The smallest value of a bucket; the bucket holds up to the next one's lowest minus one.
    static std::int64_t LowestOf(int bucket);

private:
    std::array<std::uint32_t, Buckets> counts_{};
    std::uint64_t count_ = 0;
    std::int64_t max_ = 0;
};

} // namespace tolvane::server::base
