// tolvane-server: the reference game server with bots.
#include "server/Accounts.h"
#include "server/GameServer.h"
#include "server/ServerLog.h"
#include "server/ServerOptions.h"
#include "server/TurnLatency.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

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
    QByteArray line = in.readLine(4096);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    QString why;
    std::optional<QByteArray> credential = Accounts::CredentialBytes(QString::fromUtf8(line), &why);
    line.fill('\0');
    if (!credential)
        std::fprintf(stderr, "tolvane-server: %s\n", why.toLocal8Bit().constData());
    return credential;
}

std::optional<QByteArray> AccountName(const QString& name)
{
    const QByteArray account = name.toLatin1();
    if (!Accounts::IsValidName(account) || QString::fromLatin1(account) != name) {
        std::fprintf(stderr, "tolvane-server: %s\n", Accounts::NameRule);
        return std::nullopt;
    }
    return account;
}

int HashCredential(const QString& name, int iterations)
{
    const std::optional<QByteArray> account = AccountName(name);
    const std::optional<QByteArray> credential = account ? ReadCredential() : std::nullopt;
    if (!credential)
        return 2;
    std::printf("%s\n", Accounts::MakeLine(*account, *credential, iterations).constData());
    return 0;
}

// A database that cannot be opened, migrated or written.
constexpr int DatabaseFailure = 3;

QString DefaultDatabase(QString* error)
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (dir.isEmpty() || !QDir().mkpath(dir)) {
        *error = QStringLiteral("cannot create the data directory %1 (give --db)").arg(dir);
        return {};
    }
    return QDir(dir).filePath(QStringLiteral("players.db"));
}

int AddAccount(Storage& storage, const QString& name, int iterations)
{
    const std::optional<QByteArray> account = AccountName(name);
    const std::optional<QByteArray> credential = account ? ReadCredential() : std::nullopt;
    if (!credential)
        return 2;
    const Accounts::Entry e = Accounts::MakeEntry(*credential, iterations);
    QString error;
    if (!storage.storeCredentials({{*account, {e.iterations, e.salt, e.hash}}}, &error)) {
        std::fprintf(stderr, "tolvane-server: %s\n", error.toLocal8Bit().constData());
        return DatabaseFailure;
    }
    std::printf("account %s stored\n", account->constData());
    return 0;
}

int StatsPipe[2] = {-1, -1};

void OnStatsSignal(int)
{
    const int saved = errno;
    const char one = 1;
    [[maybe_unused]] const ssize_t n = ::write(StatsPipe[1], &one, 1);
    errno = saved;
}

// SIGUSR1 prints the turn latency since the last report (or the start) to standard output and
// the log, and starts counting afresh.
void ReportLatencyOnSignal(QCoreApplication& app)
{
    if (::pipe2(StatsPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action {
    };
    action.sa_handler = OnStatsSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGUSR1, &action, nullptr);
    auto* notifier = new QSocketNotifier(StatsPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char drained[64];
        while (::read(StatsPipe[0], drained, sizeof drained) > 0) {
        }
        const QString line = TurnLatency::Describe(TurnLatency::Take());
        std::printf("%s\n", line.toUtf8().constData());
        std::fflush(stdout);
        ServerLog::Write(line);
    });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tolvane-server"));

    QString error;
    QString help;
    const auto options = ServerOptions::Parse(QCoreApplication::arguments(), &error, &help);
    if (!options) {
        if (!help.isEmpty()) {
            std::fputs(help.toLocal8Bit().constData(), stdout);
            return 0;
        }
        std::fprintf(stderr, "tolvane-server: %s (try --help)\n", error.toLocal8Bit().constData());
        return 2;
    }
    if (!options->hashCredentialFor.isEmpty())
        return HashCredential(options->hashCredentialFor, options->hashIterations);
    if (!ServerLog::Open(options->logFile, &error)) {
        std::fprintf(stderr, "tolvane-server: %s\n", error.toLocal8Bit().constData());
        return 1;
    }

    QString database = options->database;
    if (database.isEmpty())
        database = DefaultDatabase(&error);
    std::unique_ptr<Storage> storage =
        database.isEmpty() ? nullptr : Storage::Open(database, &error);
    if (!storage) {
        std::fprintf(stderr, "tolvane-server: %s\n", error.toLocal8Bit().constData());
        return DatabaseFailure;
    }
    if (!options->addAccount.isEmpty())
        return AddAccount(*storage, options->addAccount, options->hashIterations);
    ServerLog::Write(QStringLiteral("database %1, schema version %2")
                         .arg(Storage::Describe(database))
                         .arg(Storage::SchemaVersion()));

    GameServer server(*options);
    server.setStorage(std::move(storage));
    if (!server.start(&error)) {
        std::fprintf(stderr, "tolvane-server: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    std::printf("listening on %s:%u\n", server.address().toString().toLatin1().constData(),
                static_cast<unsigned>(server.port()));
    std::fflush(stdout);
    ReportLatencyOnSignal(app);
    return app.exec();
}
