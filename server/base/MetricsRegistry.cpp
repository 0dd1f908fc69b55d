/*
 * Holds every metric family in a name-ordered map, filled once by the private constructor that is
 * reached only through Global. add, set, setTotal and observe each find a family by name and
 * declared type, and they do nothing when either does not match. render first runs the collector,
 * so the present-state gauges are fresh. It then writes every family as HELP and TYPE lines
 * followed by its series, sorted by family name and, within a family, by label value. Histograms
 * keep per-bucket counts that become cumulative only when rendered.
 */
#include "server/base/MetricsRegistry.h"

#include "server/base/Namespace.h"

#include <charconv>
#include <cmath>

namespace tolvane::server::base
{

namespace
{

// Uses the shortest round-trip form from to_chars, so 0.25 prints as 0.25 and 1 as 1. Infinities
// take the exposition format's spelling, which to_chars would not produce.
QByteArray Number(double v)
{
    if (std::isinf(v))
        return v > 0 ? "+Inf" : "-Inf";
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    return QByteArray(buffer, end - buffer);
}

// Label values here are fixed words, but a value is escaped as the format asks all the same.
QByteArray Escaped(const QByteArray& value)
{
    QByteArray out;
    // A backslash or quote gets a backslash in front and is then kept; a newline is replaced by
    // the two characters backslash and n.
    for (const char c : value) {
        if (c == '\\' || c == '"')
            out += '\\';
        if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

} // namespace

MetricsRegistry& MetricsRegistry::Global()
{
    // Built on the first call; the constructor is private, so this is the process's one registry.
    static MetricsRegistry registry;
    return registry;
}

// Every family the server counts into is declared here; for a name missing from this list, its
// add, set and observe calls do nothing.
MetricsRegistry::MetricsRegistry()
{
    // Latencies from tens of microseconds (a turn) to seconds (a store that waits for a lock).
    const std::vector<double> latency = {0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005, 0.01,
                                         0.025,  0.05,    0.1,    0.25,  0.5,    1,     2.5};
    declare("tolvane_connections", Type::Gauge, "Connections held now, logged in or not.");
    declare("tolvane_tables", Type::Gauge, "Tables by state: playing a hand or waiting.", "state",
            {"playing", "waiting"});
    declare("tolvane_seats", Type::Gauge,
            "Seats taken, by kind: a person, a bot, or held for a lost connection's reconnect.",
            "kind", {"person", "bot", "held"});
    declare("tolvane_draining", Type::Gauge, "1 while a stop lets the running hands finish.");
    declare("tolvane_hands_finished_total", Type::Counter, "Hands played to the end and stored.");
    declare("tolvane_hands_voided_total", Type::Counter,
            "Hands voided, by reason: a player left, the results could not be stored, the "
            "server stopped, or the hand's journal could not be resumed after a crash.",
            "reason", {"left", "store", "stop", "journal"});
    declare("tolvane_hands_resumed_total", Type::Counter,
            "Hands in play at a crash that went on from their journal after the restart.");
    declare("tolvane_journal_failures_total", Type::Counter,
            "Hand journals that could not be created or written (those hands would not survive "
            "a crash).");
    declare("tolvane_logins_total", Type::Counter,
            "Logins and reconnect logins, by result: accepted, reconnected, watching, "
            "seat_chosen, or refused for a wrong credential, the database failing, a ban, a seat "
            "at another server, a seat here already, too few coins, a busy server, or a "
            "reconnect, watch or seat choice refused.",
            "result",
            {"accepted", "reconnected", "watching", "seat_chosen", "refused", "unavailable",
             "banned", "elsewhere", "already_seated", "no_coins", "busy", "reconnect_refused",
             "watch_refused", "choice_refused"});
    declare("tolvane_watchers", Type::Gauge, "Connections watching a table now.");
    declare("tolvane_watcher_packets_dropped_total", Type::Counter,
            "Packets a watcher sent that are not a watcher's to send (all but keep-alive and "
            "leaving).");
    declare("tolvane_chat_lines_total", Type::Counter,
            "Chat lines, by fate: relayed, or dropped for coming too fast.", "fate",
            {"relayed", "dropped"});
    declare("tolvane_drops_total", Type::Counter,
            "Connections ended by the server or lost, by reason: lost (closed without a leave "
            "notice), overflow (not reading), login_deadline, limit (refused at accept), "
            "flush_deadline (closing, its last packets not read in time).",
            "reason", {"lost", "overflow", "login_deadline", "limit", "flush_deadline"});
    declare("tolvane_table_lists_refused_total", Type::Counter,
            "Table-list requests before a login refused for their address's rate.");
    declare("tolvane_tls_handshakes_total", Type::Counter,
            "Connections to the TLS port by how their handshake went: full, resumed (a session "
            "ticket), failed (bad, too long or too big), plain (a plain client on the TLS port); "
            "wrong_port counts TLS hellos refused on the plain port.",
            "result", {"full", "resumed", "failed", "plain", "wrong_port"});
    // Histograms take no label; the empty label and value list are passed only to reach the bounds
    // argument.
    declare("tolvane_turn_latency_seconds", Type::Histogram,
            "From a player's packet arriving to the turn it causes being handed to the kernel.", "",
            {}, latency);
    declare("tolvane_store_seconds", Type::Histogram,
            "Storing one finished hand: its coins, standings and audit row in one transaction.", "",
            {}, latency);
    declare("tolvane_store_failures_in_a_row", Type::Gauge,
            "Finished hands that could not be stored since the last one that was (/healthz "
            "fails from 3).");
    declare("tolvane_db_query_seconds", Type::Histogram,
            "One database statement, from sending it to its answer.", "", {}, latency);
    declare("tolvane_db_errors_total", Type::Counter,
            "Database statements that failed (the connection lost, a full disk, a lock).");
    declare("tolvane_moderation_events_total", Type::Counter,
            "Moderation events this server acted on, by kind.", "kind",
            {"ban", "kick", "mute", "unmute", "notice"});
    declare("tolvane_kept_hand_bytes_total", Type::Counter,
            "Bytes of hand files kept for replays (as stored).");
    // Declared with a label but no values, so it renders no series until a set call names the
    // version.
    declare("tolvane_build_info", Type::Gauge, "1, labelled with the server's version.", "version");
    // This counter's total is kept outside the server, so it is written whole through setTotal
    // rather than counted with add.
    declare("process_cpu_seconds_total", Type::Counter, "User and system CPU time, in seconds.");
    declare("process_resident_memory_bytes", Type::Gauge, "Resident memory, in bytes.");
    declare("process_open_fds", Type::Gauge, "Open file descriptors.");
    declare("process_max_fds", Type::Gauge, "The limit of open file descriptors.");
    declare("process_start_time_seconds", Type::Gauge,
            "When the process started, in seconds since 1970.");
}

void MetricsRegistry::declare(const char* name, Type type, const char* help, const char* label,
                              std::vector<QByteArray> labelValues, std::vector<double> bounds)
{
    // operator[] creates the family. Declaring a name twice overwrites its type, help, label and
    // bounds but keeps any values already there.
    Family& f = families_[QByteArray(name)];
    f.type = type;
    f.help = help;
    f.label = label;
    // Known label values show as 0 from the start, so a rate never begins with a gap.
    for (const QByteArray& v : labelValues)
        f.values[v] = 0;
    // An unlabelled counter or gauge gets one unnamed series, so it renders as a bare name with 0.
    // A labelled family with no listed values gets no series until it is first counted.
    if (labelValues.empty() && type != Type::Histogram && f.label.isEmpty())
        f.values[QByteArray()] = 0;
    f.bounds = std::move(bounds);
    // There is one count per bound. A value above the last bound falls in no bucket and shows only
    // in the +Inf line, which is the total count.
    f.counts.assign(f.bounds.size(), 0);
}

MetricsRegistry::Family* MetricsRegistry::find(const char* name, Type type)
{
    // fromRawData wraps the name without copying it, for a lookup made on every update.
    const auto it = families_.find(QByteArray::fromRawData(name, qstrlen(name)));
    // The type must match as well, so adding to a gauge's name or setting a counter's is ignored.
    return it != families_.end() && it->second.type == type ? &it->second : nullptr;
}

void MetricsRegistry::add(const char* name, const char* label, double by)
{
    if (Family* f = find(name, Type::Counter))
        f->values[QByteArray(label)] += by;
}

void MetricsRegistry::set(const char* name, const char* label, double value)
{
    if (Family* f = find(name, Type::Gauge))
        f->values[QByteArray(label)] = value;
}

void MetricsRegistry::setTotal(const char* name, double value)
{
    if (Family* f = find(name, Type::Counter))
        f->values[QByteArray()] = value;
}

void MetricsRegistry::observe(const char* name, double seconds)
{
    Family* f = find(name, Type::Histogram);
    if (!f)
        return;
    // Only the first bound at or above the value is counted: 0.003 s goes to the 0.005 bucket
    // (index 5) alone, and render adds the lower buckets in. Above 2.5 s no bucket is counted, but
    // sum and count still grow.
    for (size_t i = 0; i < f->bounds.size(); ++i) {
        if (seconds <= f->bounds[i]) {
            ++f->counts[i];
            break;
        }
    }
    f->sum += seconds;
    ++f->count;
}

QByteArray MetricsRegistry::render()
{
    // The collector may call set on this registry. It runs before the loop, so the gauges it
    // writes appear in this render.
    if (collector_)
        collector_(*this);
    QByteArray out;
    for (const auto& [name, f] : families_) {
        out += "# HELP " + name + ' ' + f.help + '\n';
        out += "# TYPE " + name + ' ' +
               (f.type == Type::Counter ? "counter"
                : f.type == Type::Gauge ? "gauge"
                                        : "histogram") +
               '\n';
        if (f.type == Type::Histogram) {
            // This running total turns per-bucket counts into the cumulative le counts the format
            // needs: counts 2, 0, 3 render as 2, 2, 5.
            std::uint64_t cumulative = 0;
            for (size_t i = 0; i < f.bounds.size(); ++i) {
                cumulative += f.counts[i];
                out += name + "_bucket{le=\"" + Number(f.bounds[i]) + "\"} " +
                       QByteArray::number(cumulative) + '\n';
            }
            out += name + "_bucket{le=\"+Inf\"} " + QByteArray::number(f.count) + '\n';
            out += name + "_sum " + Number(f.sum) + '\n';
            out += name + "_count " + QByteArray::number(f.count) + '\n';
            continue;
        }
        for (const auto& [labelValue, value] : f.values) {
            out += name;
            // An unlabelled family writes a bare name; the one label is written as
            // name{label="value"}.
            if (!f.label.isEmpty())
                out += '{' + f.label + "=\"" + Escaped(labelValue) + "\"}";
            out += ' ' + Number(value) + '\n';
        }
    }
    return out;
}

} // namespace tolvane::server::base
