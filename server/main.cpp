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
#include <QTextStream>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace
{

int HashCredential(const QString& account)
{
    const QByteArray name = account.toLatin1();
    if (name.isEmpty() || name.size() > 16 || name.contains(':')) {
        std::fprintf(stderr, "account must be 1..16 characters without ':'\n");
        return 2;
    }
    QTextStream in(stdin);
    const QByteArray credential = in.readLine().toLatin1();
    std::printf("%s\n", Accounts::MakeLine(name, credential).constData());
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

int AddAccount(Storage& storage, const QString& name)
{
    const QByteArray account = name.toLatin1();
    if (!Accounts::IsValidName(account) || QString::fromLatin1(account) != name) {
        std::fprintf(stderr, "tolvane-server: an account is 1..16 printable ASCII characters "
                             "without ':'\n");
        return 2;
    }
    // The bytes as a client would send them, without the line's end.
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) {
        std::fprintf(stderr, "tolvane-server: cannot read standard input\n");
        return 2;
    }
    QByteArray credential = in.readLine(1024);
    while (credential.endsWith('\n') || credential.endsWith('\r'))
        credential.chop(1);
    if (credential.isEmpty()) {
        std::fprintf(stderr, "tolvane-server: no credential on standard input\n");
        return 2;
    }
    const Accounts::Entry e = Accounts::MakeEntry(credential);
    QString error;
    if (!storage.storeCredentials({{account, {e.iterations, e.salt, e.hash}}}, &error)) {
        std::fprintf(stderr, "tolvane-server: %s\n", error.toLocal8Bit().constData());
        return DatabaseFailure;
    }
    std::printf("account %s stored\n", account.constData());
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
        return HashCredential(options->hashCredentialFor);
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
        return AddAccount(*storage, options->addAccount);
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
