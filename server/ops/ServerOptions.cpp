/*
 * Defines every tolvane-server option as a row made by the options library's builders, grouped
 * into service, game, limit and account rows that Table() joins once into a static TypedTable.
 * Parsing, reload selection and the config file all go through that one table: Parse reads the
 * command line, finds a config file (--config, or the systemd service file), and parses again with
 * the file's arguments placed before the command line's. The validators here check values that
 * plain Integer and Text rows cannot, such as a port that may be none, the metrics endpoint and
 * host names.
 */
#include "server/ops/ServerOptions.h"

#include "TolvaneVersion.h"
#include "options/OptionBuilders.h"
#include "options/TypedTable.h"
#include "server/ops/Namespace.h"
#include "server/ops/ServerConfig.h"

#include <QFile>
#include <algorithm>
#include <unistd.h>

namespace tolvane::server::ops
{

namespace
{

// The builders' names are brought in by each function that writes rows, never for the whole
// file: in a unity batch a namespace-wide using would reach the files after this one.
using ServerRow = tolvane::options::Option<ServerOptions>;

// systemd sets INVOCATION_ID for every unit it starts, but its processes' children inherit it:
// only a process whose parent is systemd itself (the system or a user manager) is the service.
bool StartedBySystemd()
{
    // Outside any systemd unit the variable is absent, so no /proc read is needed.
    if (qEnvironmentVariableIsEmpty("INVOCATION_ID"))
        return false;
    // A comm file that cannot be opened counts as not started by systemd.
    QFile comm(QStringLiteral("/proc/%1/comm").arg(::getppid()));
    return comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "systemd";
}

bool HasText(const QString& value)
{
    // Validator for Text rows whose value must not be empty.
    return !value.isEmpty();
}

// PORT, ADDRESS:PORT or [IPv6]:PORT.
bool ParseMetricsEndpoint(ServerOptions& o, const QString& value)
{
    // The last colon splits host from port, so the colons inside an IPv6 address stay in the host
    // part: '[::1]:9464' splits at index 5 into '[::1]' and '9464'.
    const qsizetype colon = value.lastIndexOf(QLatin1Char(':'));
    QString host = colon < 0 ? QStringLiteral("127.0.0.1") : value.left(colon);
    // Brackets are removed only as a pair, turning '[::1]' into '::1'.
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    const long long port = value.mid(colon + 1).toLongLong(&ok);
    // The port is range-checked before the address is set, so metricsAddress is only touched for a
    // port in 0..65535; port 0 passes.
    if (!ok || port < 0 || port > 65535 || !o.metricsAddress.setAddress(host))
        return false;
    // metricsPort stays -1, meaning no endpoint, until a value parses.
    o.metricsPort = static_cast<int>(port);
    return true;
}

// What the hall and the registry may be given: a host name or an address, nothing else.
bool IsPlainHostName(const QString& host)
{
    // The 47-character cap and the character set match the description given to the advertise row.
    return !host.isEmpty() && host.size() <= 47 &&
           std::all_of(host.begin(), host.end(), [](QChar c) {
               // isLetterOrNumber alone accepts non-ASCII letters and digits; the < 128 test keeps
               // only ASCII ones, so 'hôte' fails while 'host-1.lan' and '::1' pass.
               return (c.isLetterOrNumber() && c.unicode() < 128) || c == u'.' || c == u'-' ||
                      c == u':' || c == u'_';
           });
}

// Where it listens, what it keeps and how an operator watches it.
std::vector<ServerRow> ServiceRows()
{
    using namespace tolvane::options;
    using O = ServerOptions;
    // Parse reads configFile from its first pass over the command line alone, so the file the
    // second pass reads is fixed before any file is opened.
    return {
        Text<O>("config", "FILE", &O::configFile,
                "Read options from FILE: lines 'key = value' (a key is a long option name "
                "without its dashes), '#' starts a comment; the command line wins.",
                "a file", HasText)
            .commandLineOnly()
            .defaults("under systemd /etc/tolvane/server.conf if it exists"),
        Field<O>("port", "N", &O::port, Kind::Custom, "0..65535 or none",
                 "TCP port; 0 picks a free one, none opens no plain port (--tls-port then). "
                 "The hall looks at 6000. The first line on standard output is 'listening on "
                 "ADDRESS:PORT'.",
                 [](std::optional<quint16>& port, const QString& v) {
                     // 'none' clears the optional, which ServerOptions reads as no plain port; any
                     // other value must be a whole number.
                     if (v == QLatin1String("none")) {
                         port.reset();
                         return true;
                     }
                     bool ok = false;
                     // '0' passes and asks for a free port, per the row's help; 65536 and above
                     // fail the range test.
                     const uint n = v.toUInt(&ok);
                     if (!ok || n > 65535)
                         return false;
                     port = quint16(n);
                     return true;
                 })
            .defaults("6000")
            .example("none"),
        Integer<O>("tls-port", "N", &O::tlsPort, 0, 65535,
                   "Also listen on TCP port N for the same game in TLS (1.2 or 1.3), with "
                   "--tls-cert and --tls-key; 0 picks a free one. Standard output then says "
                   "'tls on ADDRESS:PORT' after the first line.")
            .defaults("none"),
        Text<O>("tls-cert", "FILE", &O::tlsCertificate,
                "The TLS port's certificate: a PEM file, the server's certificate first and "
                "then its chain, as authorities issue them. Read again on SIGHUP; connections "
                "already made keep theirs.",
                "a file", HasText)
            .reloadable(),
        Text<O>("tls-key", "FILE", &O::tlsKey,
                "The PEM private key of --tls-cert. Read again on SIGHUP.", "a file", HasText)
            .reloadable(),
        Field<O>("bind", "ADDRESS", &O::bind, Kind::Address, "an IP address",
                 "Address to listen on. While the database holds no account, only a loopback "
                 "one unless --open is given.",
                 [](QHostAddress& a, const QString& v) { return a.setAddress(v); })
            .defaults("127.0.0.1")
            .example("::1"),
        Flag<O>("open", &O::open,
                "Listen on a non-loopback --bind address while the database holds no account, "
                "letting anyone log in under any name."),
        Text<O>("advertise", "HOST", &O::advertise,
                "Host name or address others reach this server at, as the database's registry "
                "lists it for the hall.",
                "a host name or address of 1..47 letters, digits, '.', '-', '_' or ':'",
                IsPlainHostName)
            .defaults("the --bind address; for 0.0.0.0 or :: this machine's first "
                      "non-loopback IPv4 address, else IPv6, else 127.0.0.1, said in the log"),
        Text<O>("db", "PATH", &O::database,
                "Where players and accounts are kept: a SQLite file or "
                "postgresql://[user@]host[:port]/dbname for several servers on one database.",
                "a file or a postgresql:// address", HasText)
            .defaults("players.db in the server's data directory"),
        Text<O>("log", "FILE", &O::logFile, "Append the log to FILE instead of standard error."),
        Custom<O>("metrics", "ADDRESS:PORT", Kind::Custom, "ADDRESS:PORT or PORT",
                  "Serve GET /metrics (Prometheus text) and GET /healthz on ADDRESS:PORT, or on "
                  "127.0.0.1 when only PORT is given.",
                  ParseMetricsEndpoint)
            .defaults("off")
            .example("[::1]:9464"),
        Text<O>("server-id", "ID", &O::serverId, "Name of this server in the audit trail.",
                "1..64 characters", [](const QString& v) { return !v.isEmpty() && v.size() <= 64; })
            .defaults("HOST:PORT"),
        Integer<O>("drain-seconds", "SECONDS", &O::drainSeconds, 0, 86400,
                   "On SIGTERM or SIGINT, how long running hands may take to finish before they "
                   "are voided."),
        Integer<O>("keep-hands-days", "DAYS", &O::keepHandsDays, 0, 36500,
                   "Finished hands are kept for replays this many days, deleted by a daily "
                   "clean-up; 0 keeps none."),
        Integer<O>("keep-hands-max-bytes", "BYTES", &O::keepHandsMaxBytes, 0, 1000000000000000LL,
                   "At most this many bytes of kept hands (as stored, about 1.4 KB a hand): the "
                   "oldest go first, checked hourly; 0 (the default) caps by days alone."),
        Text<O>("journal", "DIR", &O::journal,
                "Journal every hand in play here, move by move, so that a server restarted after "
                "a crash resumes its hands; off: no journal (a crash voids them).",
                "a directory or off", HasText)
            .defaults("beside a SQLite database, its name with .hands; for PostgreSQL, "
                      "hands-ID in the data directory"),
    };
}

// What a table plays like.
std::vector<ServerRow> GameRows()
{
    using namespace tolvane::options;
    using O = ServerOptions;
    // An explicit start-coins is at least 1, unlike the struct's default of 0, which means the
    // larger of 20000 and 100 times the stake: stake 10 gives 20000, stake 500 gives 50000.
    return {
        Integer<O>("turn", "SECONDS", &O::turnSeconds, 0, 255,
                   "Turn length sent in the login result; the server answers for a seat after "
                   "it plus 5 s."),
        Integer<O>("timeout-limit", "N", &O::timeoutLimit, 0, 255,
                   "Own-turn timeouts after which the client hides itself; 0 = never."),
        Integer<O>("bot-delay", "MILLISECONDS", &O::botDelayMs, 0, 600000, "Bot think time."),
        Integer<O>("bot-fill-wait", "SECONDS", &O::botFillWaitSeconds, 0, 86400,
                   "Wait before bots fill empty seats; 0 = at once."),
        Integer<O>("stake", "N", &O::stake, 1, 1000000,
                   "Room stake: coins per point won or lost, from each table's next hand.")
            .reloadable(),
        Integer<O>("start-coins", "N", &O::startCoins, 1, 1000000000000LL,
                   "Coins of a player the server has not seen yet, also one who just signed "
                   "up. Also --starting-coins.")
            .alias("starting-coins")
            .defaults("100 times the stake, at least 20000"),
        Unsigned<O>("seed", "N", &O::seed, "Seed for shuffles and bots, for repeatable games.")
            .defaults("random"),
        Field<O>("web-url", "URL", &O::webUrl, Kind::Text, "at most 100 single-byte characters",
                 "Page address sent in the login result.",
                 [](QByteArray& url, const QString& v) {
                     // Each character must lie in 1..255 so that toLatin1 maps it to one byte
                     // unchanged; 'é' passes, a CJK character or NUL fails.
                     const bool latin1 = std::all_of(v.begin(), v.end(), [](QChar c) {
                         return c.unicode() > 0 && c.unicode() < 256;
                     });
                     url = v.toLatin1();
                     // The size test counts characters, which equals bytes once every character is
                     // single-byte: 100 characters give a 100-byte url.
                     return latin1 && v.size() <= 100;
                 })
            .example("http://tolvane.example/#news"),
        Integer<O>("game-over-after", "HANDS", &O::gameOverAfterHands, 0, 1000000,
                   "Administrator: end every table with a game-over notice after HANDS hands; "
                   "0 = never."),
        Text<O>("game-over-text", "TEXT", &O::gameOverText, "Text of that notice."),
        Integer<O>("ready-wait", "SECONDS", &O::readyWaitSeconds, 1, 3600,
                   "After a hand result, a person who has not pressed continue within this time "
                   "is let go and a bot takes the seat."),
        Integer<O>("first-hand-wait", "SECONDS", &O::firstHandWaitSeconds, 1, 3600,
                   "A full table deals its first hand once everyone pressed 开始, or after this "
                   "long."),
        Integer<O>("reconnect-grace", "SECONDS", &O::reconnectGraceSeconds, 0, 3600,
                   "How long the seat of a lost connection waits for the client to reconnect "
                   "before it counts as leaving; 0 = at once."),
        Integer<O>("max-watchers", "N", &O::maxWatchers, 0, 1000,
                   "Watchers one table takes at once; 0 = tables take none."),
    };
}

// What one connection, or one that has not logged in, may cost the others.
std::vector<ServerRow> LimitRows()
{
    using namespace tolvane::options;
    using O = ServerOptions;
    // Of these rows chat-burst, send-buffer, max-connections and max-per-address are reloadable;
    // the login and hash limits are not, so a SIGHUP leaves them to a restart.
    return {
        Integer<O>("chat-burst", "N", &O::chatBurst, 1, 1000,
                   "Chat lines a seat may send at once; after them one per 800 ms, the rest is "
                   "dropped. A reload applies it to seats taken from then on.")
            .reloadable(),
        Integer<O>("send-buffer", "PACKETS", &O::sendBufferPackets, 16, 65536,
                   "Packets that may wait to be sent to one connection; a connection over it is "
                   "dropped. A reload applies it to new connections.")
            .reloadable(),
        Integer<O>("max-connections", "N", &O::maxConnections, 1, 100000,
                   "Connections held at once.")
            .reloadable(),
        Integer<O>("max-per-address", "N", &O::maxPerAddress, 1, 100000,
                   "Connections held at once from one address (IPv6: one /64).")
            .reloadable(),
        Integer<O>("login-deadline", "SECONDS", &O::loginDeadlineSeconds, 1, 300,
                   "A connection that has not sent its login this long after connecting is "
                   "closed."),
        Integer<O>("login-rate", "N", &O::loginsPerSecond, 1, 100000,
                   "Credential checks begun per second from all addresses together (none while "
                   "no account is stored); one over it is told the server is busy."),
        Integer<O>("hash-threads", "N", &O::hashThreads, 1, 64,
                   "Worker threads that check credentials beside the event loop."),
        Integer<O>("hash-iterations", "N", &O::hashIterations, 10000, 10000000,
                   "PBKDF2-SHA256 iterations for credentials stored by this program; a "
                   "credential stored with fewer is rehashed at its next login."),
    };
}

std::vector<ServerRow> AccountRows()
{
    using namespace tolvane::options;
    using O = ServerOptions;
    // hash-credential and add-account are command-line only; all four sign-up rows are reloadable,
    // so a SIGHUP can open or close sign-ups.
    return {
        Text<O>("accounts", "FILE", &O::accountsFile,
                "At start, import the lines of FILE (lines 'account:iterations:salt:hash', "
                "PBKDF2-SHA256, see --hash-credential) the database has never had; an account "
                "removed or changed with tolvane-admin stays so. FILE must not be readable by "
                "group or others. While the database holds no account any credential is "
                "accepted."),
        Text<O>("hash-credential", "ACCOUNT", &O::hashCredentialFor,
                "Read a credential from standard input, print the accounts-file line for "
                "ACCOUNT and exit.")
            .commandLineOnly(),
        Text<O>("add-account", "NAME", &O::addAccount,
                "Read a credential from standard input, store it for NAME in the database "
                "(--db) and exit.")
            .commandLineOnly(),
        Field<O>("signup", "MODE", &O::signUp, Kind::Text, "open, invite or closed",
                 "Whether players make their own accounts in the hall: open (anyone), invite "
                 "(with a code from 'tolvane-admin invite') or closed. Only over TLS unless "
                 "--signup-plain.",
                 [](SignUpMode& mode, const QString& v) {
                     // An unknown mode leaves mode as it was and makes the row fail.
                     const std::optional<SignUpMode> m = ParseSignUpMode(v);
                     if (m)
                         mode = *m;
                     return m.has_value();
                 })
            .defaults("closed")
            .example("invite")
            .reloadable(),
        Flag<O>("signup-plain", &O::signUpPlain,
                "Take sign-ups, credential changes and deletions on the plain port too (a LAN): "
                "their credentials then cross the network in the clear.")
            .reloadable(),
        Integer<O>("signups-per-address", "N", &O::signUpsPerAddressHour, 0, 100000,
                   "Sign-ups one address may make in an hour; 0 = none.")
            .reloadable(),
        Integer<O>("signups-per-minute", "N", &O::signUpsPerMinute, 0, 100000,
                   "Sign-ups from all addresses together in a minute; 0 = none.")
            .reloadable(),
    };
}

} // namespace

const tolvane::options::TypedTable<ServerOptions>& ServerOptions::Table()
{
    using namespace tolvane::options;
    // An immediately invoked lambda builds the table on the first call; C++ runs a function-local
    // static's initialiser once even with concurrent callers, and every later call returns the
    // same object, which Changeable and the parse functions share.
    static const TypedTable<ServerOptions> table = [] {
        Program program;
        program.name = QStringLiteral("tolvane-server");
        program.description = QStringLiteral(
            "Reference game server for Tolvane: tables of four, empty seats filled by bots.");
        program.version = QStringLiteral("tolvane-server " TOLVANE_VERSION);
        program.reloadNote = QStringLiteral("changes on SIGHUP");
        std::vector<ServerRow> rows = ServiceRows();
        // The other groups are appended after the service rows in this order, their rows moved
        // rather than copied.
        for (std::vector<ServerRow> (*group)() : {GameRows, LimitRows, AccountRows}) {
            std::vector<ServerRow> more = group();
            rows.insert(rows.end(), std::make_move_iterator(more.begin()),
                        std::make_move_iterator(more.end()));
        }
        return TypedTable<ServerOptions>(program, std::move(rows));
    }();
    return table;
}

std::optional<ServerOptions> ServerOptions::Parse(const QStringList& arguments, QString* error,
                                                  QString* helpText)
{
    // The first pass sees only the command line: it settles --help, --version and errors there,
    // and tells whether --config was given.
    std::optional<ServerOptions> plain = ParseArguments(arguments, error, helpText);
    if (!plain)
        return plain;
    // An explicit --config wins over the systemd file, which is used only when it exists, so its
    // absence is not an error.
    QString file = plain->configFile;
    if (file.isEmpty() && StartedBySystemd() &&
        QFile::exists(QString::fromLatin1(ServiceConfigFile)))
        file = QString::fromLatin1(ServiceConfigFile);
    // Without any file the first result is final, and configFile stays empty.
    if (file.isEmpty())
        return plain;
    ServerConfig config;
    // load has already set error in its FILE:LINE form, so it is passed on as is.
    if (!config.load(file, error))
        return std::nullopt;
    // argv[0] stays first, the file's arguments follow, then the command line's own, so a later
    // repeat of an option takes precedence: with port = 7000 in the file and --port 7001 given,
    // 7001 is kept.
    QStringList merged{arguments.value(0)};
    merged << config.arguments() << arguments.mid(1);
    std::optional<ServerOptions> o = ParseArguments(merged, error, helpText);
    // configFile is set to the file actually read, which for the systemd file is one no argument
    // named.
    if (o)
        o->configFile = file;
    return o;
}

std::optional<ServerOptions> ServerOptions::ParseArguments(const QStringList& arguments,
                                                           QString* error, QString* helpText)
{
    return Table().parse(arguments, error, helpText);
}

void ServerOptions::takeReloadable(const ServerOptions& fresh)
{
    // Which members are copied is decided by the reloadable marks on the rows above, not here.
    Table().takeReloadable(*this, fresh);
}

} // namespace tolvane::server::ops
