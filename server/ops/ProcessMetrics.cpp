/*
 * Fills a MetricsRegistry with the usual Prometheus process gauges for the running process, read
 * fresh on each Collect call: CPU time, start time and resident memory from /proc/self/stat, open
 * descriptors from /proc/self/fd and their ceiling from getrlimit. A stat file too short to parse,
 * or a failing getrlimit, leaves those metrics unset.
 */
#include "server/ops/ProcessMetrics.h"

#include "server/base/MetricsRegistry.h"
#include "server/ops/Namespace.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <sys/resource.h>
#include <unistd.h>

namespace tolvane::server::ops
{

namespace ProcessMetrics
{

namespace
{

// A file that cannot be opened yields an empty array, which callers treat as holding no data.
QByteArray ReadProc(const char* path)
{
    QFile f(QString::fromLatin1(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The boot time, from /proc/stat's btime line.
double BootSeconds()
{
    for (const QByteArray& line : ReadProc("/proc/stat").split('\n')) {
        if (line.startsWith("btime "))
            return line.mid(6).trimmed().toDouble();
    }
    // Without a btime line the start time below comes out as seconds since boot.
    return 0;
}

} // namespace

void Collect(MetricsRegistry& metrics)
{
    const double ticks = double(::sysconf(_SC_CLK_TCK));
    // The command name may hold spaces and parentheses: the fields start after its last ')'.
    const QByteArray stat = ReadProc("/proc/self/stat");
    // The +2 skips the ')' and the space after it, so fields[0] is the state letter and fields[i]
    // is proc(5)'s field i+3: 11 utime, 12 stime, 19 starttime, 21 rss in pages.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 21) {
        metrics.setTotal("process_cpu_seconds_total",
                         double(fields[11].toLongLong() + fields[12].toLongLong()) / ticks);
        metrics.set("process_start_time_seconds", "",
                    BootSeconds() + double(fields[19].toLongLong()) / ticks);
        metrics.set("process_resident_memory_bytes", "",
                    double(fields[21].toLongLong()) * double(::sysconf(_SC_PAGESIZE)));
    }
    metrics.set("process_open_fds", "",
                double(QDir(QStringLiteral("/proc/self/fd"))
                           .entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)
                           .size()));
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0)
        metrics.set("process_max_fds", "", double(limit.rlim_cur));
}

} // namespace ProcessMetrics

} // namespace tolvane::server::ops
