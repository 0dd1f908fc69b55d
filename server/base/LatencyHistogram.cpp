/*
 * Maps a duration to a log-linear bucket index and back, counts each record in its bucket, and
 * answers quantiles by walking the counts in order. BucketOf and LowestOf describe the same layout
 * from opposite ends, so quantile can recover each bucket's range.
 */
#include "server/base/LatencyHistogram.h"

#include "server/base/Namespace.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace tolvane::server::base
{

int LatencyHistogram::BucketOf(std::int64_t micros)
{
    // Values are clamped to 0..2^32-1, so the largest lands in bucket 463, the last of the 464.
    const auto v = std::uint64_t(std::clamp<std::int64_t>(micros, 0, (std::int64_t(1) << 32) - 1));
    if (v < SubBuckets)
        return int(v);
    const int msb = int(std::bit_width(v)) - 1; // 4 or more
    const int shift = msb - 4;
    // The top five bits pick the sub-bucket: 1000 has msb 9, and 1000>>5 is 31, so it lands in
    // bucket 6*16+15 = 111, which holds 992..1023.
    return (msb - 3) * SubBuckets + int((v >> shift) - SubBuckets);
}

std::int64_t LatencyHistogram::LowestOf(int bucket)
{
    if (bucket < SubBuckets)
        return bucket;
    const int octave = bucket / SubBuckets;
    return std::int64_t(SubBuckets + bucket % SubBuckets) << (octave - 1);
}

void LatencyHistogram::record(std::int64_t micros)
{
    micros = std::max<std::int64_t>(micros, 0);
    ++counts_[std::size_t(BucketOf(micros))];
    ++count_;
    max_ = std::max(max_, micros);
}

double LatencyHistogram::quantile(double q) const
{
    if (count_ == 0)
        return 0;
    // This is the 1-based position of the wanted record: q 0.9 of 10 records is the 9th, and q 0
    // still asks for the first.
    const auto rank = std::uint64_t(std::ceil(std::clamp(q, 0.0, 1.0) * double(count_)));
    std::uint64_t seen = 0;
    for (int b = 0; b < Buckets; ++b) {
        seen += counts_[std::size_t(b)];
        if (seen >= std::max<std::uint64_t>(rank, 1)) {
            const double low = double(LowestOf(b));
            const double high = b + 1 < Buckets ? double(LowestOf(b + 1)) : low + 1;
            // For 1000 µs this is (992+1024-1)/2 = 1007.5, capped at the largest value recorded.
            return std::min((low + high - 1) / 2, double(max_));
        }
    }
    return double(max_);
}

} // namespace tolvane::server::base
