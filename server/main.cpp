// tolvane-server: the reference game server with bots.
#include "server/Accounts.h"
#include "server/GameServer.h"
#include "server/ServerLog.h"
#include "server/ServerOptions.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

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

    GameServer server(*options);
    if (!server.start(&error)) {
        std::fprintf(stderr, "tolvane-server: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    std::printf("listening on %s:%u\n", server.address().toString().toLatin1().constData(),
                static_cast<unsigned>(server.port()));
    std::fflush(stdout);
    return app.exec();
}
