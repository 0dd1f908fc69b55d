// tolvane-server: the reference game server with bots.
#include "TolvaneVersion.h"
#include "server/GameServer.h"
#include "server/Namespace.h"
#include "server/ServerDrain.h"
#include "server/base/MetricsRegistry.h"
#include "server/base/ServerLog.h"
#include "server/base/TurnLatency.h"
#include "server/ops/DataDirectory.h"
#include "server/ops/HttpResponder.h"
#include "server/ops/ProcessMetrics.h"
#include "server/ops/ServerConfig.h"
#include "server/ops/ServerOptions.h"
#include "server/ops/ServerSignals.h"
#include "server/ops/ServiceNotify.h"
#include "server/session/Accounts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTimer>
#include <cstdio>
#include <optional>

namespace tolvane::server
{

namespace
{

// The credential on standard input's first line, in the form a client sends it; nothing (and
// a message on standard error) for one no client could send.
std::optional<QByteArray> ReadCredential()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) {
        std::fprintf(stderr, "tolvane-server: cannot read standard input\n");
        return std::nullopt;
    }
    // Reads at most 4096 bytes of the first line.
    QByteArray line = in.readLine(4096);
    // Strips every trailing CR and LF, so CRLF input and a plain newline give the same credential.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    QString why;
    std::optional<QByteArray> credential = Accounts::CredentialBytes(QString::fromUtf8(line), &why);
    // The plain line is overwritten once converted; only the returned credential keeps it.
    line.fill('\0');
    if (!credential)
        std::fprintf(stderr, "tolvane-server: %s\n", why.toLocal8Bit().constData());
    return credential;
}

std::optional<QByteArray> AccountName(const QString& name)
{
    const std::optional<QByteArray> account = Accounts::StoredName(name);
    if (!account)
        std::fprintf(stderr, "tolvane-server: %s\n", Accounts::NameRule);
    return account;
}

// Prints the account line on standard output and stores nothing. It exits 2 for a bad name or
// credential, 0 otherwise.
int HashCredential(const QString& name, int iterations)
{
    const std::optional<QByteArray> account = AccountName(name);
    // Standard input is read only after the name passes, so a bad name exits without waiting for
    // input.
    const std::optional<QByteArray> credential = account ? ReadCredential() : std::nullopt;
    if (!credential)
        return 2;
    std::printf("%s\n", Accounts::MakeLine(*account, *credential, iterations).constData());
    return 0;
}

// A database that cannot be opened, migrated or written.
constexpr int DatabaseFailure = 3;

// Same input checks as HashCredential, but the entry is written to storage. A write error exits
// with DatabaseFailure.
int AddAccount(Storage& storage, const QString& database, const QString& name, int iterations)
{
    const std::optional<QByteArray> account = AccountName(name);
    const std::optional<QByteArray> credential = account ? ReadCredential() : std::nullopt;
    if (!credential)
        return 2;
    const Accounts::Entry e = Accounts::MakeEntry(*credential, iterations);
    QString error;
    // A single account mapped to its iterations, salt and hash.
    if (!storage.storeCredentials({{*account, {e.iterations, e.salt, e.hash}}}, &error)) {
        std::fprintf(stderr, "tolvane-server: %s\n", error.toLocal8Bit().constData());
        return DatabaseFailure;
    }
    std::printf("account %s stored in %s\n", account->constData(),
                Storage::Describe(database).toLocal8Bit().constData());
    return 0;
}

// SIGHUP: the log file anew (after a rotation renamed it), the TLS certificate and key, and the
// config file's keys that may change while running; the others are reported and wait for a
// restart.
void Reload(GameServer& server, const QStringList& arguments, const QString& file,
            ServerConfig& config)
{
    // Paired with ReloadDone at the end, whichever branch runs.
    ServiceNotify::Reloading();
    QString error;
    if (!ServerLog::Reopen(&error)) // the log went to standard error: say so there
        std::fprintf(stderr, "tolvane-server: %s\n", error.toLocal8Bit().constData());
    ServerLog::Write(QStringLiteral("reload: log reopened"));
    // Without a config file, only the TLS material is reloaded after the log.
    if (!file.isEmpty()) {
        ServerConfig fresh;
        QString help;
        std::optional<ServerOptions> options;
        // The command line is parsed again only once the file has loaded; either failure leaves
        // config and server as they were.
        if (fresh.load(file, &error))
            options = ServerOptions::Parse(arguments, &error, &help);
        if (!options) {
            ServerLog::Write(QStringLiteral("reload: %1; nothing changed").arg(error));
        } else {
            // The union of both key sets, so a key added or removed in the file counts as changed;
            // value() gives an empty value for the missing side.
            QStringList keys = config.values().keys() + fresh.values().keys();
            keys.removeDuplicates();
            for (const QString& key : keys) {
                if (config.values().value(key) != fresh.values().value(key) &&
                    !ServerConfig::Changeable().contains(key))
                    ServerLog::Write(QStringLiteral("reload: %1 changed in %2; it takes effect "
                                                    "at the next start")
                                         .arg(key, file));
            }
            // reconfigure gets the whole freshly parsed options; the loop above only reports keys
            // outside Changeable.
            if (!server.reconfigure(*options, &error))
                ServerLog::Write(QStringLiteral("reload: %1").arg(error));
            else
                ServerLog::Write(QStringLiteral("reload: %1 read").arg(file));
            // Taken even when reconfigure failed, so the next reload compares against this file.
            config = fresh;
        }
    } else if (!server.reloadTls(&error)) { // renewed in place, named on the command line
        ServerLog::Write(QStringLiteral("reload: %1").arg(error));
    }
    ServiceNotify::ReloadDone();
}

// SIGUSR1 prints the turn latency since the last report (or the start) to standard output and
// the log, and starts counting afresh.
void ReportLatency()
{
    // Take hands back the counts and resets them, so each report covers the time since the
    // previous one.
    const QString line = TurnLatency::Describe(TurnLatency::Take());
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
    ServerLog::Write(line);
}

// The gauges describe the present, so they are taken at each scrape.
void Collect(MetricsRegistry& m, GameServer& server, const ServerDrain& drain)
{
    // Empty label: a single series per gauge.
    m.set("tolvane_connections", "", server.connectionCount());
    m.set("tolvane_draining", "", drain.draining() ? 1 : 0);
    m.set("tolvane_watchers", "", server.sessions().watcherCount());
    int playing = 0;
    int person = 0;
    int bot = 0;
    int held = 0;
    // One walk over the tables gives both the hand count and the seat kinds.
    for (const GameTable* t : server.tables()) {
        playing += t->inHand() ? 1 : 0;
        const GameTable::SeatKinds kinds = t->seatKinds();
        person += kinds.person;
        bot += kinds.bot;
        held += kinds.held;
    }
    m.set("tolvane_tables", "playing", playing);
    // Waiting is every table not in a hand, e.g. 10 tables with 3 playing gives 7.
    m.set("tolvane_tables", "waiting", server.tableCount() - playing);
    m.set("tolvane_seats", "person", person);
    m.set("tolvane_seats", "bot", bot);
    m.set("tolvane_seats", "held", held);
    m.set("tolvane_store_failures_in_a_row", "", server.failedStoresInARow());
    // Process-level gauges are added to the same registry.
    ProcessMetrics::Collect(m);
}

std::optional<HttpResponder::Response> Answer(const QByteArray& path, GameServer& server,
                                              const ServerDrain& drain)
{
    // The query string is already cut off by HttpResponder::answer, so /metrics?x=1 lands here
    // too.
    if (path == "/metrics")
        return HttpResponder::Response{200, MetricsRegistry::ContentType,
                                       MetricsRegistry::Global().render()};
    // Any other path gives nullopt, which the responder turns into 404.
    if (path != "/healthz")
        return std::nullopt;
    // Checked in order: draining, then the database, then hand storage; the first that fails gives
    // its 503 text.
    if (drain.draining())
        return HttpResponder::Response{503, "text/plain; charset=utf-8", "draining\n"};
    if (!server.databaseAnswers())
        return HttpResponder::Response{503, "text/plain; charset=utf-8",
                                       "database not answering\n"};
    if (server.storesFailing())
        return HttpResponder::Response{503, "text/plain; charset=utf-8",
                                       "hands not being stored\n"};
    return HttpResponder::Response{200, "text/plain; charset=utf-8", "ok\n"};
}

} // namespace

} // namespace tolvane::server

int main(int argc, char** argv)
{
    using namespace tolvane::server;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tolvane-server"));

    QString error;
    QString help;
    const QStringList arguments = QCoreApplication::arguments();
    // Parse fills help for a help request: it is printed with exit 0. Any other failure exits 2.
    std::optional<ServerOptions> options = ServerOptions::Parse(arguments, &error, &help);
    if (!options) {
        if (!help.isEmpty()) {
            std::fputs(help.toLocal8Bit().constData(), stdout);
            return 0;
        }
        std::fprintf(stderr, "tolvane-server: %s (try --help)\n", error.toLocal8Bit().constData());
        return 2;
    }
    // Hashing needs neither the log nor a database, so it runs before both.
    if (!options->hashCredentialFor.isEmpty())
        return HashCredential(options->hashCredentialFor, options->hashIterations);
    // The log opens before anything that writes to it; failing to open it exits 1.
    if (!ServerLog::Open(options->logFile, &error)) {
        std::fprintf(stderr, "tolvane-server: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    ServerLog::CatchQtMessages();
    // Without a named database, it goes under the located data directory as players.db. Only then
    // is dataDirectory non-empty, which is how the account branch tells the default path from a
    // named one.
    if (options->database.isEmpty()) {
        options->dataDirectory =
            DataDirectory::Locate(QProcessEnvironment::systemEnvironment(), &error);
        if (options->dataDirectory.isEmpty()) {
            std::fprintf(stderr, "tolvane-server: %s\n", error.toLocal8Bit().constData());
            return DatabaseFailure;
        }
        options->database = QDir(options->dataDirectory).filePath(QStringLiteral("players.db"));
    }
    if (!options->addAccount.isEmpty()) {
        // Only a database named with --db (or db in the config) is made here; the default one
        // belongs to whoever runs the service, and a stand-in made by another user would take
        // the account while the service never sees it.
        if (!options->dataDirectory.isEmpty() && !Storage::Exists(options->database)) {
            std::fprintf(stderr,
                         "tolvane-server: no database %s; name the service's with --config "
                         "/etc/tolvane/server.conf or --db\n",
                         options->database.toLocal8Bit().constData());
            return DatabaseFailure;
        }
        // Opening may create the file, which is why the default path is checked for existence
        // above.
        std::unique_ptr<Storage> storage = Storage::Open(options->database, &error);
        if (!storage) {
            std::fprintf(stderr, "tolvane-server: %s\n", error.toLocal8Bit().constData());
            return DatabaseFailure;
        }
        return AddAccount(*storage, options->database, options->addAccount,
                          options->hashIterations);
    }
    ServerConfig config;
    // A config file that fails to load stops the start with exit 2, like a bad option.
    if (!options->configFile.isEmpty() && !config.load(options->configFile, &error)) {
        std::fprintf(stderr, "tolvane-server: %s\n", error.toLocal8Bit().constData());
        return 2;
    }

    GameServer server(*options);
    // Draining goes through the server object, so drain is made right after it.
    ServerDrain drain(server, options->drainSeconds);
    // Watched from here on: a stop during the start waits for the loop, then ends the server.
    ServerSignals unixSignals;
    if (!unixSignals.install())
        ServerLog::Write(QStringLiteral("cannot watch for signals: SIGTERM ends at once"));
    std::unique_ptr<HttpResponder> metrics;
    // A negative metricsPort leaves the HTTP endpoint off, together with the query observer and
    // the collector.
    if (options->metricsPort >= 0) {
        MetricsRegistry::Global().set("tolvane_build_info", TOLVANE_VERSION, 1);
        // Each query's duration is observed, and each failed one also counted.
        Storage::SetQueryObserver([](double seconds, bool ok) {
            MetricsRegistry::Global().observe("tolvane_db_query_seconds", seconds);
            if (!ok)
                MetricsRegistry::Global().add("tolvane_db_errors_total");
        });
        MetricsRegistry::Global().setCollector(
            [&server, &drain](MetricsRegistry& m) { Collect(m, server, drain); });
        metrics = std::make_unique<HttpResponder>(
            [&server, &drain](const QByteArray& path) { return Answer(path, server, drain); });
        if (!metrics->listen(options->metricsAddress, quint16(options->metricsPort), &error)) {
            std::fprintf(stderr, "tolvane-server: %s\n", error.toLocal8Bit().constData());
            return 1;
        }
    }
    // Starts after signals and metrics are set up, so a stop or a health probe during a slow start
    // is seen. Exits with DatabaseFailure when storage failed, else 1.
    if (!server.start(&error)) {
        std::fprintf(stderr, "tolvane-server: %s\n", error.toLocal8Bit().constData());
        return server.storageFailed() ? DatabaseFailure : 1;
    }
    ServerLog::Write(QStringLiteral("tolvane-server %1, database %2, schema version %3")
                         .arg(QStringLiteral(TOLVANE_VERSION), Storage::Describe(options->database))
                         .arg(Storage::SchemaVersion()));
    const QString where =
        QStringLiteral("%1:%2").arg(server.address().toString()).arg(server.port());
    // Addresses go to standard output for whoever launched the process.
    std::printf("listening on %s\n", where.toLatin1().constData());
    if (options->tlsPort >= 0) {
        const QString tls =
            QStringLiteral("%1:%2").arg(server.address().toString()).arg(server.tlsPort());
        std::printf("tls on %s\n", tls.toLatin1().constData());
        ServerLog::Write(QStringLiteral("tls on %1").arg(tls));
    }
    if (metrics) {
        std::printf("metrics on %s:%u\n", options->metricsAddress.toString().toLatin1().constData(),
                    unsigned(metrics->port()));
        ServerLog::Write(QStringLiteral("metrics on %1:%2")
                             .arg(options->metricsAddress.toString())
                             .arg(metrics->port()));
    }
    // Flushed so that a pipe reader sees the addresses now rather than at exit.
    std::fflush(stdout);

    // A stop request begins a drain rather than quitting; the process exits only when the drain
    // finishes.
    QObject::connect(&unixSignals, &ServerSignals::stopRequested, &drain, &ServerDrain::request);
    QObject::connect(&unixSignals, &ServerSignals::reloadRequested, &app,
                     [&] { Reload(server, arguments, options->configFile, config); });
    QObject::connect(&unixSignals, &ServerSignals::reportRequested, &app, &ReportLatency);
    QObject::connect(&drain, &ServerDrain::finished, &app, [] {
        // Let the last notices leave before the connections close with the process.
        QTimer::singleShot(100, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    });
    // Readiness is announced only after every listener is up and every handler connected.
    ServiceNotify::Ready(QStringLiteral("listening on %1").arg(where));
    return app.exec();
}
