/*
 * Builds the option table of tolvane-loadgen once, one row per option with its bounds, and parses
 * a command line through it. Parse then applies the rules no single row can check: exactly one of
 * --server-program and --connect, the server-only flags only with --server-program, and a loopback
 * server in either case.
 */
#include "tools/loadgen/LoadOptions.h"

#include "options/OptionBuilders.h"
#include "options/TypedTable.h"
#include "tools/loadgen/Namespace.h"

namespace tolvane::loadgen
{

namespace
{

// A numeric address, so that the loopback check below means what it says.
bool ParseConnect(LoadOptions& o, const QString& value)
{
    // The last colon separates the port, so HOST:PORT splits at the port even if the host part
    // contains colons.
    const qsizetype colon = value.lastIndexOf(u':');
    bool ok = false;
    // No colon, or a colon at the very start, leaves ok false, and the value is refused.
    const int port = colon > 0 ? value.mid(colon + 1).toInt(&ok) : 0;
    // QHostAddress takes numeric addresses only; a host name yields a null address, and the value
    // is refused.
    o.address = QHostAddress(value.left(colon));
    o.port = quint16(port);
    return ok && port > 0 && port <= 65535 && !o.address.isNull();
}

std::vector<tolvane::options::Option<LoadOptions>> LoadRows()
{
    using namespace tolvane::options;
    using O = LoadOptions;
    // Each row binds a name, the shape of its value, its field of LoadOptions and its help text;
    // Integer rows carry their inclusive bounds.
    return {
        Text<O>("server-program", "PATH", &O::serverProgram,
                "Start this tolvane-server for the run, on a free loopback port."),
        Custom<O>("connect", "HOST:PORT", Kind::Custom, "HOST:PORT with a numeric address",
                  "Or play against a running server (a loopback address).", ParseConnect)
            .example("127.0.0.1:6000"),
        Field<O>("server-pid", "PID", &O::serverPid, Kind::Integer, "a process id",
                 "With --connect: the server process to measure; it is sent SIGUSR1 at both ends "
                 "of the interval (its turn latency goes to its log).",
                 [](qint64& pid, const QString& v) {
                     bool ok = false;
                     pid = v.toLongLong(&ok);
                     // Only a positive number is taken as a process id to measure; the default of
                     // 0 means none.
                     return ok && pid > 0;
                 })
            .example("1"),
        Integer<O>("connections", "N", &O::connections, 1, LoadOptions::MaxConnections, "Bots."),
        Integer<O>("seconds", "S", &O::seconds, 1, LoadOptions::MaxSeconds,
                   "The measured interval."),
        Integer<O>("warmup", "S", &O::warmupSeconds, 0, 60,
                   "After the last login, before measuring."),
        Integer<O>("ramp", "N", &O::rampPerSecond, 1, 100000, "Connections opened per second."),
        Integer<O>("think", "MS", &O::thinkMs, 0, 60000, "Mean pause before each play."),
        Integer<O>("chat-every", "K", &O::chatEvery, 0, 1000000,
                   "A chat line in about one of K own turns; 0 = never."),
        Integer<O>("scrape-every", "S", &O::scrapeEverySeconds, 0, 3600,
                   "With --server-program: serve metrics and fetch /metrics every S seconds, as "
                   "a Prometheus would; 0 = never."),
        Flag<O>("files", &O::files,
                "With --server-program: the server keeps its players in a database file instead "
                "of in memory, without a hand journal (the baseline of --journal)."),
        Flag<O>("journal", &O::journal,
                "With --server-program: as --files, and the server journals its hands in play "
                "(as it does by default with a database file)."),
        Flag<O>("crash", &O::crash,
                "With --server-program: after the warm-up, kill the server (SIGKILL) and start it "
                "again on the same port and files instead of measuring; the bots reconnect as the "
                "client does, and the time until every seat is resumed is reported. Implies "
                "--journal."),
        Integer<O>("first-account", "N", &O::firstAccount, 0, 1000000,
                   "The bots log in as loadN, loadN+1, ...; runs against servers of one database "
                   "need accounts of their own."),
    };
}

} // namespace

const tolvane::options::TypedTable<LoadOptions>& LoadOptions::Table()
{
    using namespace tolvane::options;
    // Built once, on first use, by a lambda; C++ guarantees that a function-local static is
    // initialised only once, even with concurrent callers.
    static const TypedTable<LoadOptions> table = [] {
        Program program;
        program.name = QStringLiteral("tolvane-loadgen");
        program.description =
            QStringLiteral("N simple bots playing against a tolvane-server on loopback.");
        program.epilogue =
            QStringLiteral("The bots connect from 127.1.0.0/16, at most 16 from one address.");
        // Help and Parse use this same table, so the help text and the accepted options come from
        // one set of rows.
        return TypedTable<LoadOptions>(program, LoadRows());
    }();
    return table;
}

QString LoadOptions::Help()
{
    return Table().helpText();
}

std::optional<LoadOptions> LoadOptions::Parse(const QStringList& arguments, QString* error,
                                              QString* text)
{
    QStringList given;
    // given collects the names actually on the command line, since a default value cannot show
    // whether an option was given.
    std::optional<LoadOptions> o = Table().parse(arguments, error, text, LoadOptions{}, &given);
    if (!o)
        return o;
    // Both given or neither given compare equal, and both cases are refused.
    if (given.contains(QStringLiteral("server-program")) ==
        given.contains(QStringLiteral("connect"))) {
        *error = QStringLiteral("give either --server-program or --connect");
        return std::nullopt;
    }
    // --crash is tested here even though LoadRun treats it as implying a journal, because it also
    // kills and restarts a server of the generator's own.
    if ((o->files || o->journal || o->crash) && o->serverProgram.isEmpty()) {
        *error = QStringLiteral("--files, --journal and --crash need --server-program");
        return std::nullopt;
    }
    if (o->scrapeEverySeconds > 0 && o->serverProgram.isEmpty()) {
        *error = QStringLiteral("--scrape-every needs --server-program");
        return std::nullopt;
    }
    // A started server listens on loopback, so the address is set here; with --connect it stays as
    // parsed.
    if (!o->serverProgram.isEmpty())
        o->address = QHostAddress(QHostAddress::LocalHost);
    // Load goes to this machine only.
    if (!o->address.isLoopback()) {
        *error = QStringLiteral("the server must be on a loopback address");
        return std::nullopt;
    }
    return o;
}

} // namespace tolvane::loadgen
