// The standard process metrics every Prometheus exporter gives, read from /proc at each scrape.
#pragma once

#include "server/ops/Namespace.h"

namespace tolvane::server::base
{
class MetricsRegistry;
}

namespace tolvane::server::ops
{

namespace ProcessMetrics
{

// process_cpu_seconds_total, process_resident_memory_bytes, process_open_fds, process_max_fds
// and process_start_time_seconds of this process.
void Collect(MetricsRegistry& metrics);

} // namespace ProcessMetrics

} // namespace tolvane::server::ops
