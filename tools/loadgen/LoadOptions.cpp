#include "tools/loadgen/LoadOptions.h"

#include <QCommandLineParser>

namespace
{

bool Bounded(const QCommandLineParser& parser, const QCommandLineOption& option, int low, int high,
             int* value, QString* error)
{
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    const int v = parser.value(option).toInt(&ok);
    if (!ok || v < low || v > high) {
        *error = QStringLiteral("--%1 wants a number from %2 to %3")
                     .arg(option.names().constFirst())
                     .arg(low)
                     .arg(high);
        return false;
    }
    *value = v;
    return true;
}

} // namespace

QString LoadOptions::Help()
{
    return QStringLiteral(
        "tolvane-loadgen: N simple bots playing against a tolvane-server on loopback\n"
        "  --server-program PATH   start this tolvane-server for the run (free loopback port)\n"
        "  --connect HOST:PORT     or play against a running server (a loopback address)\n"
        "  --server-pid PID        with --connect: the server process to measure; it is sent\n"
        "                          SIGUSR1 at both ends of the interval (its turn latency goes\n"
        "                          to its log)\n"
        "  --connections N         bots (default 100, at most 10000)\n"
        "  --seconds S             measured interval (default 30, at most 600)\n"
        "  --warmup S              after the last login, before measuring (default 5)\n"
        "  --ramp N                connections opened per second (default 1000)\n"
        "  --think MS              mean pause before each play (default 1000)\n"
        "  --chat-every K          a chat line in about one of K own turns (default 20, 0 never)\n"
        "  --scrape-every S        with --server-program: serve metrics and fetch /metrics every\n"
        "                          S seconds, as a Prometheus would (default 0, never)\n"
        "  --first-account N       the bots log in as loadN, loadN+1, ... (default 0); runs\n"
        "                          against servers of one database need accounts of their own\n"
        "The bots connect from 127.1.0.0/16, at most 16 from one address.\n");
}

std::optional<LoadOptions> LoadOptions::Parse(const QStringList& arguments, QString* error)
{
    QCommandLineParser parser;
    const QCommandLineOption program(QStringLiteral("server-program"), {}, QStringLiteral("PATH"));
    const QCommandLineOption connectTo(QStringLiteral("connect"), {}, QStringLiteral("HOST:PORT"));
    const QCommandLineOption pid(QStringLiteral("server-pid"), {}, QStringLiteral("PID"));
    const QCommandLineOption connections(QStringLiteral("connections"), {}, QStringLiteral("N"));
    const QCommandLineOption seconds(QStringLiteral("seconds"), {}, QStringLiteral("S"));
    const QCommandLineOption warmup(QStringLiteral("warmup"), {}, QStringLiteral("S"));
    const QCommandLineOption ramp(QStringLiteral("ramp"), {}, QStringLiteral("N"));
    const QCommandLineOption think(QStringLiteral("think"), {}, QStringLiteral("MS"));
    const QCommandLineOption chat(QStringLiteral("chat-every"), {}, QStringLiteral("K"));
    const QCommandLineOption scrape(QStringLiteral("scrape-every"), {}, QStringLiteral("S"));
    const QCommandLineOption firstAccount(QStringLiteral("first-account"), {}, QStringLiteral("N"));
    parser.addOptions({program, connectTo, pid, connections, seconds, warmup, ramp, think, chat,
                       scrape, firstAccount});
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return std::nullopt;
    }
    LoadOptions o;
    if (parser.isSet(program) == parser.isSet(connectTo)) {
        *error = QStringLiteral("give either --server-program or --connect");
        return std::nullopt;
    }
    if (parser.isSet(program))
        o.serverProgram = parser.value(program);
    if (parser.isSet(connectTo)) {
        const QString value = parser.value(connectTo);
        const qsizetype colon = value.lastIndexOf(u':');
        bool ok = false;
        const int port = colon > 0 ? value.mid(colon + 1).toInt(&ok) : 0;
        o.address = QHostAddress(value.left(colon));
        if (!ok || port <= 0 || port > 65535 || o.address.isNull()) {
            *error = QStringLiteral("--connect wants HOST:PORT with a numeric address");
            return std::nullopt;
        }
        o.port = quint16(port);
    }
    if (parser.isSet(pid)) {
        bool ok = false;
        o.serverPid = parser.value(pid).toLongLong(&ok);
        if (!ok || o.serverPid <= 0) {
            *error = QStringLiteral("--server-pid wants a process id");
            return std::nullopt;
        }
    }
    if (!Bounded(parser, connections, 1, MaxConnections, &o.connections, error) ||
        !Bounded(parser, seconds, 1, MaxSeconds, &o.seconds, error) ||
        !Bounded(parser, warmup, 0, 60, &o.warmupSeconds, error) ||
        !Bounded(parser, ramp, 1, 100000, &o.rampPerSecond, error) ||
        !Bounded(parser, think, 0, 60000, &o.thinkMs, error) ||
        !Bounded(parser, chat, 0, 1000000, &o.chatEvery, error) ||
        !Bounded(parser, scrape, 0, 3600, &o.scrapeEverySeconds, error) ||
        !Bounded(parser, firstAccount, 0, 1000000, &o.firstAccount, error))
        return std::nullopt;
    if (o.scrapeEverySeconds > 0 && o.serverProgram.isEmpty()) {
        *error = QStringLiteral("--scrape-every needs --server-program");
        return std::nullopt;
    }
    if (!o.serverProgram.isEmpty())
        o.address = QHostAddress(QHostAddress::LocalHost);
    // Load goes to this machine only.
    if (!o.address.isLoopback()) {
        *error = QStringLiteral("the server must be on a loopback address");
        return std::nullopt;
    }
    return o;
}
