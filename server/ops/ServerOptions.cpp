#include "server/ops/ServerOptions.h"

#include "TolvaneVersion.h"
#include "server/ops/Namespace.h"
#include "server/ops/ServerConfig.h"

#include <QCommandLineParser>
#include <QFile>
#include <algorithm>
#include <unistd.h>

namespace tolvane::server::ops
{

namespace
{

bool ParseInt(const QString& text, long long low, long long high, long long* out)
{
    bool ok = false;
    const long long v = text.toLongLong(&ok);
    if (!ok || v < low || v > high)
        return false;
    *out = v;
    return true;
}

// systemd sets INVOCATION_ID for every unit it starts, but its processes' children inherit it:
// only a process whose parent is systemd itself (the system or a user manager) is the service.
bool StartedBySystemd()
{
    if (qEnvironmentVariableIsEmpty("INVOCATION_ID"))
        return false;
    QFile comm(QStringLiteral("/proc/%1/comm").arg(::getppid()));
    return comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "systemd";
}

} // namespace

std::optional<ServerOptions> ServerOptions::Parse(const QStringList& arguments, QString* error,
                                                  QString* helpText)
{
    std::optional<ServerOptions> plain = ParseArguments(arguments, error, helpText);
    if (!plain)
        return plain;
    QString file = plain->configFile;
    if (file.isEmpty() && StartedBySystemd() &&
        QFile::exists(QString::fromLatin1(ServiceConfigFile)))
        file = QString::fromLatin1(ServiceConfigFile);
    if (file.isEmpty())
        return plain;
    ServerConfig config;
    if (!config.load(file, error))
        return std::nullopt;
    QStringList merged{arguments.value(0)};
    merged << config.arguments() << arguments.mid(1);
    std::optional<ServerOptions> o = ParseArguments(merged, error, helpText);
    if (o)
        o->configFile = file;
    return o;
}

std::optional<ServerOptions> ServerOptions::ParseArguments(const QStringList& arguments,
                                                           QString* error, QString* helpText,
                                                           QStringList* flags, bool* unknown)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Reference game server for Tolvane: tables of four, empty seats filled by "
                       "bots."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("TCP port, 0 = a free port (default 6000, where "
                                                 "the hall looks). The first line on standard "
                                                 "output is 'listening on ADDRESS:PORT'."),
                                  QStringLiteral("N"));
    const QCommandLineOption bind(QStringLiteral("bind"),
                                  QStringLiteral("Address to listen on (default 127.0.0.1)."),
                                  QStringLiteral("ADDRESS"));
    const QCommandLineOption turn(
        QStringLiteral("turn"),
        QStringLiteral("Turn length sent in the login result, 0..255; the "
                       "server answers for a seat after it plus 5 s "
                       "(default 15)."),
        QStringLiteral("SECONDS"));
    const QCommandLineOption timeoutLimit(
        QStringLiteral("timeout-limit"),
        QStringLiteral("Own-turn timeouts after which the client hides itself, 0 = never, 0..255 "
                       "(default 0)."),
        QStringLiteral("N"));
    const QCommandLineOption botDelay(QStringLiteral("bot-delay"),
                                      QStringLiteral("Bot think time (default 700)."),
                                      QStringLiteral("MILLISECONDS"));
    const QCommandLineOption botFill(QStringLiteral("bot-fill-wait"),
                                     QStringLiteral("Wait before bots fill empty seats (default 0: "
                                                    "at once)."),
                                     QStringLiteral("SECONDS"));
    const QCommandLineOption accounts(
        QStringLiteral("accounts"),
        QStringLiteral("Import the credentials of FILE (lines 'account:iterations:salt:hash', "
                       "PBKDF2-SHA256, see --hash-credential) into the database at start. While "
                       "the database holds no account any credential is accepted."),
        QStringLiteral("FILE"));
    const QCommandLineOption log(
        QStringLiteral("log"), QStringLiteral("Append the log to FILE instead of standard error."),
        QStringLiteral("FILE"));
    const QCommandLineOption stake(QStringLiteral("stake"),
                                   QStringLiteral("Room stake: coins per point won or lost, "
                                                  "1..1000000 (default 10)."),
                                   QStringLiteral("N"));
    const QCommandLineOption startCoins(
        QStringLiteral("start-coins"),
        QStringLiteral("Coins of a player the server has not seen yet (default: 100 times the "
                       "stake, at least 20000)."),
        QStringLiteral("N"));
    const QCommandLineOption seed(
        QStringLiteral("seed"), QStringLiteral("Seed for shuffles and bots, for repeatable games."),
        QStringLiteral("N"));
    const QCommandLineOption webUrl(QStringLiteral("web-url"),
                                    QStringLiteral("Page address sent in the login result (at most "
                                                   "100 characters, default none)."),
                                    QStringLiteral("URL"));
    const QCommandLineOption gameOverAfter(
        QStringLiteral("game-over-after"),
        QStringLiteral("Administrator: end every table with a game-over notice after N hands "
                       "(default 0: never)."),
        QStringLiteral("HANDS"));
    const QCommandLineOption gameOverText(QStringLiteral("game-over-text"),
                                          QStringLiteral("Text of that notice."),
                                          QStringLiteral("TEXT"));
    const QCommandLineOption hashCredential(
        QStringLiteral("hash-credential"),
        QStringLiteral("Read a credential from standard input, print the accounts-file line for "
                       "ACCOUNT and exit."),
        QStringLiteral("ACCOUNT"));
    const QCommandLineOption chatBurst(
        QStringLiteral("chat-burst"),
        QStringLiteral("Chat lines a seat may send at once; after them one per 800 ms, the rest "
                       "is dropped, 1..1000 (default 5)."),
        QStringLiteral("N"));
    const QCommandLineOption sendBuffer(
        QStringLiteral("send-buffer"),
        QStringLiteral("Packets that may wait to be sent to one connection; a connection over it "
                       "is dropped, 16..65536 (default 256)."),
        QStringLiteral("PACKETS"));
    const QCommandLineOption readyWait(
        QStringLiteral("ready-wait"),
        QStringLiteral("After a hand result, a person who has not pressed continue within this "
                       "time is let go and a bot takes the seat, 1..3600 (default 20)."),
        QStringLiteral("SECONDS"));
    const QCommandLineOption firstHandWait(
        QStringLiteral("first-hand-wait"),
        QStringLiteral("A full table deals its first hand once everyone pressed 开始, or after "
                       "this long, 1..3600 (default 15)."),
        QStringLiteral("SECONDS"));
    const QCommandLineOption reconnectGrace(
        QStringLiteral("reconnect-grace"),
        QStringLiteral("How long the seat of a lost connection waits for the client to reconnect "
                       "before it counts as leaving, 0..3600; 0 = at once (default 70)."),
        QStringLiteral("SECONDS"));
    const QCommandLineOption maxConnections(
        QStringLiteral("max-connections"),
        QStringLiteral("Connections held at once, 1..100000 (default 512)."), QStringLiteral("N"));
    const QCommandLineOption maxWatchers(
        QStringLiteral("max-watchers"),
        QStringLiteral("Watchers one table takes at once, 0..1000; 0 = tables take none "
                       "(default 8)."),
        QStringLiteral("N"));
    const QCommandLineOption maxPerAddress(
        QStringLiteral("max-per-address"),
        QStringLiteral("Connections held at once from one address, 1..100000 (default 16)."),
        QStringLiteral("N"));
    const QCommandLineOption db(
        QStringLiteral("db"),
        QStringLiteral("Where players and accounts are kept: a SQLite file (default "
                       "players.db in the server's data directory) or "
                       "postgresql://[user@]host[:port]/dbname for several servers on one "
                       "database."),
        QStringLiteral("PATH"));
    const QCommandLineOption addAccount(
        QStringLiteral("add-account"),
        QStringLiteral("Read a credential from standard input, store it for NAME in the "
                       "database (--db) and exit."),
        QStringLiteral("NAME"));
    const QCommandLineOption open(
        QStringLiteral("open"),
        QStringLiteral("Listen on a non-loopback --bind address while the database holds no "
                       "account, letting anyone log in under any name."));
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("Show the version and exit."));
    const QCommandLineOption config(
        QStringLiteral("config"),
        QStringLiteral("Read options from FILE: lines 'key = value' (a key is a long option name "
                       "without its dashes), '#' starts a comment; the command line wins. "
                       "Under systemd the default is /etc/tolvane/server.conf if it exists."),
        QStringLiteral("FILE"));
    const QCommandLineOption drainSeconds(
        QStringLiteral("drain-seconds"),
        QStringLiteral("On SIGTERM or SIGINT, how long running hands may take to finish before "
                       "they are voided, 0..86400 (default 120)."),
        QStringLiteral("SECONDS"));
    const QCommandLineOption metrics(
        QStringLiteral("metrics"),
        QStringLiteral("Serve GET /metrics (Prometheus text) and GET /healthz on ADDRESS:PORT, "
                       "or on 127.0.0.1 when only PORT is given (default off)."),
        QStringLiteral("ADDRESS:PORT"));
    const QCommandLineOption serverId(
        QStringLiteral("server-id"),
        QStringLiteral("Name of this server in the audit trail, 1..64 characters (default "
                       "HOST:PORT)."),
        QStringLiteral("ID"));
    const QCommandLineOption advertise(
        QStringLiteral("advertise"),
        QStringLiteral("Host name or address others reach this server at, as the database's "
                       "registry lists it for the hall, 1..47 ASCII characters (default: the "
                       "--bind address; for 0.0.0.0 or :: this machine's first non-loopback "
                       "address)."),
        QStringLiteral("HOST"));
    const QCommandLineOption loginDeadline(
        QStringLiteral("login-deadline"),
        QStringLiteral("A connection that has not sent its login this long after connecting is "
                       "closed, 1..300 (default 5)."),
        QStringLiteral("SECONDS"));
    const QCommandLineOption loginRate(
        QStringLiteral("login-rate"),
        QStringLiteral("Credential checks begun per second from all addresses together (none "
                       "while no account is stored); one over it is told the server is busy, "
                       "1..100000 (default 100)."),
        QStringLiteral("N"));
    const QCommandLineOption hashThreads(
        QStringLiteral("hash-threads"),
        QStringLiteral("Worker threads that check credentials beside the event loop, 1..64 "
                       "(default 2)."),
        QStringLiteral("N"));
    const QCommandLineOption hashIterations(
        QStringLiteral("hash-iterations"),
        QStringLiteral("PBKDF2-SHA256 iterations for credentials stored by this program; a "
                       "credential stored with fewer is rehashed at its next login, "
                       "10000..10000000 (default %1).")
            .arg(Accounts::DefaultIterations),
        QStringLiteral("N"));
    parser.addOptions({loginDeadline, loginRate, hashThreads, hashIterations, maxWatchers});
    const QCommandLineOption keepHandsDays(
        QStringLiteral("keep-hands-days"),
        QStringLiteral("Finished hands are kept for replays this many days, deleted by a daily "
                       "clean-up; 0 keeps none, 0..36500 (default 30)."),
        QStringLiteral("DAYS"));
    parser.addOption(keepHandsDays);
    parser.addOptions({help,           port,      bind,       turn,          timeoutLimit,
                       botDelay,       botFill,   accounts,   log,           stake,
                       startCoins,     seed,      webUrl,     gameOverAfter, gameOverText,
                       hashCredential, chatBurst, sendBuffer, readyWait,     maxConnections,
                       maxPerAddress,  open,      db,         addAccount,    reconnectGrace,
                       firstHandWait,  version,   config,     drainSeconds,  metrics,
                       serverId,       advertise});
    if (flags) {
        flags->clear();
        for (const QCommandLineOption& o : {help, open, version})
            *flags << o.names();
    }

    error->clear();
    helpText->clear();
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        if (unknown)
            *unknown = !parser.unknownOptionNames().isEmpty();
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument: ") + parser.positionalArguments().first();
        return std::nullopt;
    }
    if (parser.isSet(help)) {
        *helpText = parser.helpText();
        return std::nullopt;
    }
    if (parser.isSet(version)) {
        *helpText = QStringLiteral("tolvane-server " TOLVANE_VERSION "\n");
        return std::nullopt;
    }

    ServerOptions o;
    long long v = 0;
    auto number = [&](const QCommandLineOption& opt, long long low, long long high,
                      auto apply) -> bool {
        if (!parser.isSet(opt))
            return true;
        if (!ParseInt(parser.value(opt), low, high, &v)) {
            *error = QStringLiteral("--%1 needs a whole number from %2 to %3")
                         .arg(opt.names().first())
                         .arg(low)
                         .arg(high);
            return false;
        }
        apply(v);
        return true;
    };
    if (!number(port, 0, 65535, [&](long long x) { o.port = static_cast<quint16>(x); }) ||
        !number(turn, 0, 255, [&](long long x) { o.turnSeconds = static_cast<int>(x); }) ||
        !number(timeoutLimit, 0, 255, [&](long long x) { o.timeoutLimit = static_cast<int>(x); }) ||
        !number(botDelay, 0, 600000, [&](long long x) { o.botDelayMs = static_cast<int>(x); }) ||
        !number(botFill, 0, 86400,
                [&](long long x) { o.botFillWaitSeconds = static_cast<int>(x); }) ||
        !number(stake, 1, 1000000, [&](long long x) { o.stake = static_cast<std::uint32_t>(x); }) ||
        !number(startCoins, 1, 1000000000000LL, [&](long long x) { o.startCoins = x; }) ||
        !number(gameOverAfter, 0, 1000000,
                [&](long long x) { o.gameOverAfterHands = static_cast<int>(x); }) ||
        !number(chatBurst, 1, 1000, [&](long long x) { o.chatBurst = static_cast<int>(x); }) ||
        !number(sendBuffer, 16, 65536,
                [&](long long x) { o.sendBufferPackets = static_cast<int>(x); }) ||
        !number(readyWait, 1, 3600,
                [&](long long x) { o.readyWaitSeconds = static_cast<int>(x); }) ||
        !number(firstHandWait, 1, 3600,
                [&](long long x) { o.firstHandWaitSeconds = static_cast<int>(x); }) ||
        !number(maxConnections, 1, 100000,
                [&](long long x) { o.maxConnections = static_cast<int>(x); }) ||
        !number(maxWatchers, 0, 1000, [&](long long x) { o.maxWatchers = static_cast<int>(x); }) ||
        !number(maxPerAddress, 1, 100000,
                [&](long long x) { o.maxPerAddress = static_cast<int>(x); }) ||
        !number(reconnectGrace, 0, 3600,
                [&](long long x) { o.reconnectGraceSeconds = static_cast<int>(x); }) ||
        !number(drainSeconds, 0, 86400, [&](long long x) { o.drainSeconds = static_cast<int>(x); }))
        return std::nullopt;
    if (!number(loginDeadline, 1, 300,
                [&](long long x) { o.loginDeadlineSeconds = static_cast<int>(x); }) ||
        !number(loginRate, 1, 100000,
                [&](long long x) { o.loginsPerSecond = static_cast<int>(x); }) ||
        !number(hashThreads, 1, 64, [&](long long x) { o.hashThreads = static_cast<int>(x); }) ||
        !number(hashIterations, 10000, 10000000,
                [&](long long x) { o.hashIterations = static_cast<int>(x); }))
        return std::nullopt;
    if (!number(keepHandsDays, 0, 36500,
                [&](long long x) { o.keepHandsDays = static_cast<int>(x); }))
        return std::nullopt;
    o.open = parser.isSet(open);
    if (parser.isSet(seed)) {
        bool ok = false;
        const qulonglong s = parser.value(seed).toULongLong(&ok);
        if (!ok) {
            *error = QStringLiteral("--seed needs a whole number");
            return std::nullopt;
        }
        o.seed = s;
    }
    if (parser.isSet(bind)) {
        if (!o.bind.setAddress(parser.value(bind))) {
            *error = QStringLiteral("--bind needs an IP address, not ") + parser.value(bind);
            return std::nullopt;
        }
    }
    if (parser.isSet(webUrl)) {
        const QString url = parser.value(webUrl);
        bool latin1 = true;
        for (const QChar c : url)
            latin1 = latin1 && c.unicode() > 0 && c.unicode() < 256;
        if (!latin1 || url.size() > 100) {
            *error = QStringLiteral("--web-url must be at most 100 single-byte characters");
            return std::nullopt;
        }
        o.webUrl = url.toLatin1();
    }
    o.accountsFile = parser.value(accounts);
    o.logFile = parser.value(log);
    if (parser.isSet(gameOverText))
        o.gameOverText = parser.value(gameOverText);
    o.hashCredentialFor = parser.value(hashCredential);
    o.database = parser.value(db);
    o.addAccount = parser.value(addAccount);
    if (parser.isSet(db) && o.database.isEmpty()) {
        *error = QStringLiteral("--db needs a file or a postgresql:// address");
        return std::nullopt;
    }
    o.configFile = parser.value(config);
    if (parser.isSet(config) && o.configFile.isEmpty()) {
        *error = QStringLiteral("--config needs a file");
        return std::nullopt;
    }
    if (parser.isSet(metrics)) {
        // PORT, ADDRESS:PORT or [IPv6]:PORT.
        const QString value = parser.value(metrics);
        const qsizetype colon = value.lastIndexOf(QLatin1Char(':'));
        QString host = colon < 0 ? QStringLiteral("127.0.0.1") : value.left(colon);
        if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
            host = host.mid(1, host.size() - 2);
        long long p = 0;
        if (!ParseInt(value.mid(colon + 1), 0, 65535, &p) || !o.metricsAddress.setAddress(host)) {
            *error = QStringLiteral("--metrics needs ADDRESS:PORT or PORT, not ") + value;
            return std::nullopt;
        }
        o.metricsPort = static_cast<int>(p);
    }
    if (parser.isSet(advertise)) {
        o.advertise = parser.value(advertise);
        const bool plain = !o.advertise.isEmpty() && o.advertise.size() <= 47 &&
                           std::all_of(o.advertise.begin(), o.advertise.end(), [](QChar c) {
                               return (c.isLetterOrNumber() && c.unicode() < 128) || c == u'.' ||
                                      c == u'-' || c == u':' || c == u'_';
                           });
        if (!plain) {
            *error = QStringLiteral("--advertise needs a host name or address of 1..47 letters, "
                                    "digits, '.', '-', '_' or ':', not ") +
                     o.advertise;
            return std::nullopt;
        }
    }
    o.serverId = parser.value(serverId);
    if (parser.isSet(serverId) && (o.serverId.isEmpty() || o.serverId.size() > 64)) {
        *error = QStringLiteral("--server-id needs 1..64 characters");
        return std::nullopt;
    }
    return o;
}

} // namespace tolvane::server::ops
