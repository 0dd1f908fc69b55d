// The server's counters, gauges and histograms, rendered in the Prometheus text format 0.0.4.
// One registry for the process, like the log: a hook anywhere is one line. Every family is
// declared here once (name, help, label); counting into an undeclared one is a programming
// error and is ignored.
#pragma once

#include "server/base/Namespace.h"

#include <QByteArray>
#include <functional>
#include <map>
#include <vector>

namespace tolvane::server::base
{

class MetricsRegistry
{
public:
    static MetricsRegistry& Global();

    // Counters.
    void add(const char* name, const char* label = "", double by = 1);
    // Gauges.
    void set(const char* name, const char* label, double value);
    // Counters kept elsewhere (the kernel's CPU time), set to their total.
    void setTotal(const char* name, double value);
    // Histograms, in seconds.
    void observe(const char* name, double seconds);
    // Called before each render to set the gauges that describe the present.
    void setCollector(std::function<void(MetricsRegistry&)> collector)
    {
        collector_ = std::move(collector);
    }
    QByteArray render();

    static constexpr const char* ContentType = "text/plain; version=0.0.4; charset=utf-8";

private:
    enum class Type { Counter, Gauge, Histogram };
    struct Family {
        Type type = Type::Counter;
        QByteArray help;
        QByteArray label; // the one label's name, or empty
        std::map<QByteArray, double> values;
        std::vector<double> bounds; // histogram bucket upper bounds
        std::vector<std::uint64_t> counts;
        double sum = 0;
        std::uint64_t count = 0;
    };

    MetricsRegistry();
    void declare(const char* name, Type type, const char* help, const char* label = "",
                 std::vector<QByteArray> labelValues = {}, std::vector<double> bounds = {});
    Family* find(const char* name, Type type);

    std::map<QByteArray, Family> families_;
    std::function<void(MetricsRegistry&)> collector_;
};

} // namespace tolvane::server::base
