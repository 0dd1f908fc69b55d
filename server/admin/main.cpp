// tolvane-admin: moderation and accounts on the servers' database; needs no running server.
#include "TolvaneVersion.h"
#include "server/admin/AdminCommand.h"
#include "server/admin/AdminContext.h"
#include "server/admin/Namespace.h"
#include "server/ops/DataDirectory.h"
#include "server/ops/ServerConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcessEnvironment>
#include <cstdio>

namespace tolvane::server::admin
{

namespace
{

// The fixed usage text, followed by each registered command's name, synopsis and summary, in the
// order AdminCommands::All() gives them.
QString Help()
{
    QString text = QStringLiteral(
        "Usage: tolvane-admin [--db PATH|postgresql://...] [--config FILE] [--json] COMMAND "
        "[ARGUMENTS]\n"
        "Moderation and accounts for the Tolvane servers of one database; no running server is "
        "needed.\nServers on the database see each change within 5 seconds.\n\n"
        "Options:\n"
        "  --db PATH|postgresql://...  the database, as the server's --db (default: the server's\n"
        "                              players.db in its data directory)\n"
        "  --config FILE               take db from the server's configuration file\n"
        "  --create-db                 make the SQLite file if it is missing (otherwise refused:\n"
        "                              no server would use it)\n"
        "  --json                      print results as JSON for scripts\n"
        "  --help                      show this help and exit\n"
        "  --version                   show the version and exit\n\n"
        "Commands:\n");
    for (const AdminCommand* c : AdminCommands::All()) {
        // Without a synopsis the head is the name alone, as "tables"; otherwise it is "servers
        // [--forget ID]".
        const QString head = c->name + (c->synopsis.isEmpty() ? QString() : u' ' + c->synopsis);
        text += QStringLiteral("  %1\n      %2\n").arg(head, c->summary);
    }
    text +=
        QStringLiteral("\nEvery action is an audit row: the Unix user, the time, what and why.\n"
                       "Exit status: 0 done, 1 refused, 2 bad use.\n");
    return text;
}

// The message goes to stderr and the BadUse status becomes the exit code, which the help text
// gives as 2.
int BadUse(const QString& why)
{
    std::fprintf(stderr, "tolvane-admin: %s (try --help)\n", why.toLocal8Bit().constData());
    return int(AdminStatus::BadUse);
}

} // namespace

} // namespace tolvane::server::admin

int main(int argc, char** argv)
{
    using namespace tolvane::server::admin;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tolvane-admin"));
    // Drops the program's own name, so index 0 is the first real argument.
    const QStringList arguments = QCoreApplication::arguments().mid(1);

    // The program's own options come before the command; the rest is the command's.
    QString database;
    QString configFile;
    bool json = false;
    bool createDatabase = false;
    int i = 0;
    // Stops at the first argument not starting with "--", which is taken as the command; i is left
    // pointing at it.
    for (; i < arguments.size() && arguments[i].startsWith(QStringLiteral("--")); ++i) {
        const QString& a = arguments[i];
        // "--db=x" takes what follows the '='; "--db x" takes the next argument and advances i
        // past it, whatever that argument is. It fails when no argument follows or the value is
        // empty.
        const auto value = [&](const QString& name, QString* out) {
            if (a.startsWith(name + u'=')) {
                *out = a.mid(name.size() + 1);
            } else if (i + 1 < arguments.size()) {
                *out = arguments[++i];
            } else {
                return false;
            }
            return !out->isEmpty();
        };
        // Help and version exit at once with status 0, before any later option is checked.
        if (a == QStringLiteral("--help") || a == QStringLiteral("-h")) {
            std::fputs(Help().toLocal8Bit().constData(), stdout);
            return 0;
        }
        if (a == QStringLiteral("--version")) {
            std::printf("tolvane-admin %s\n", TOLVANE_VERSION);
            return 0;
        }
        if (a == QStringLiteral("--json")) {
            json = true;
        } else if (a == QStringLiteral("--create-db")) {
            createDatabase = true;
        } else if (a == QStringLiteral("--db") || a.startsWith(QStringLiteral("--db="))) {
            if (!value(QStringLiteral("--db"), &database))
                return BadUse(QStringLiteral("--db needs a file or a postgresql:// address"));
        } else if (a == QStringLiteral("--config") || a.startsWith(QStringLiteral("--config="))) {
            if (!value(QStringLiteral("--config"), &configFile))
                return BadUse(QStringLiteral("--config needs a file"));
        } else {
            return BadUse(QStringLiteral("unknown option %1").arg(a));
        }
    }
    // Only options were given, or none at all.
    if (i >= arguments.size())
        return BadUse(QStringLiteral("no command given"));
    const AdminCommand* command = AdminCommands::Find(arguments[i]);
    if (!command)
        return BadUse(QStringLiteral("unknown command '%1'").arg(arguments[i]));

    QString error;
    // An explicit --db wins over --config. A configuration file without a db value leaves database
    // empty, so the data directory default below still applies.
    if (database.isEmpty() && !configFile.isEmpty()) {
        ServerConfig config;
        if (!config.load(configFile, &error))
            return BadUse(error);
        database = config.values().value(QStringLiteral("db"));
    }
    if (database.isEmpty()) {
        // When no data directory is found, the exit is Refused rather than bad use, and the
        // message points to --db.
        const QString dir = DataDirectory::Locate(QProcessEnvironment::systemEnvironment(), &error);
        if (dir.isEmpty()) {
            std::fprintf(stderr, "tolvane-admin: %s (give --db)\n",
                         error.toLocal8Bit().constData());
            return int(AdminStatus::Refused);
        }
        database = QDir(dir).filePath(QStringLiteral("players.db"));
    }
    AdminContext context(database, json);
    context.allowCreating(createDatabase);
    // The command sees only the arguments after its own name; its status becomes the exit code.
    return int(command->run(context, arguments.mid(i + 1)));
}
