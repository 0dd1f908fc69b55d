// A PostgreSQL cluster a test starts for itself and stops when it goes.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <unistd.h>

// A throwaway cluster: its own directory, its own socket, no TCP port, trust for local users.
class PostgresCluster
{
public:
    // Stops only when start got pg_ctl to succeed. Immediate mode skips a clean shutdown. The
    // temporary directory is removed afterwards, when dir_ is destroyed.
    ~PostgresCluster()
    {
        if (started_)
            run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), data(), QStringLiteral("-m"),
                                           QStringLiteral("immediate"), QStringLiteral("stop")});
    }

    // Empty when the server programs are not installed.
    static QString FindBin()
    {
        // The directory names are sorted numerically from high to low, so "16" is tried before
        // "9"; a name that is not a number counts as 0 and goes last. The first version with an
        // initdb wins.
        QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql"))
                                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        std::sort(versions.begin(), versions.end(),
                  [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
        for (const QString& v : versions) {
            const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(v);
            if (QFile::exists(bin + QStringLiteral("/initdb")))
                return bin;
        }
        return {};
    }

    // why is dereferenced on every failure path, so it must not be null. The steps run in this
    // order: record bin_, check the directory, pick a user when running as root, run initdb, then
    // start the server.
    bool start(const QString& bin, QString* why)
    {
        bin_ = bin;
        if (!dir_.isValid()) {
            *why = QStringLiteral("no temporary directory");
            return false;
        }
        // PostgreSQL refuses to run as root; the cluster then belongs to a system user.
        if (::geteuid() == 0) {
            // Takes the first of postgres and nobody for which id -u exits with 0. The id command
            // gets 5 seconds.
            for (const QString& user : {QStringLiteral("postgres"), QStringLiteral("nobody")}) {
                QProcess id;
                id.start(QStringLiteral("id"), {QStringLiteral("-u"), user});
                if (id.waitForFinished(5000) && id.exitCode() == 0) {
                    runAs_ = user;
                    break;
                }
            }
            // Ownership of the temporary directory goes to the chosen user so that initdb and the
            // server can write the data folder and the socket.
            if (runAs_.isEmpty() ||
                QProcess::execute(QStringLiteral("chown"), {runAs_, dir_.path()}) != 0) {
                *why = QStringLiteral("no user to run PostgreSQL as");
                return false;
            }
        }
        // Creates the cluster with superuser tolvane, trust authentication and UTF8 encoding.
        // --no-sync skips flushing files to disk.
        if (!run(QStringLiteral("initdb"),
                 {QStringLiteral("-D"), data(), QStringLiteral("-U"), QStringLiteral("tolvane"),
                  QStringLiteral("--auth=trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                  QStringLiteral("--no-sync")},
                 why))
            return false;
        // -w waits up to 60 s until the server accepts connections. The -o options set the socket
        // directory to dir_ and the port, turn off TCP listening and disable fsync. started_ is
        // true only on success, so the destructor stops only a server that started.
        started_ = run(QStringLiteral("pg_ctl"),
                       {QStringLiteral("-D"), data(), QStringLiteral("-l"),
                        dir_.filePath(QStringLiteral("server.log")), QStringLiteral("-w"),
                        QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-o"),
                        QStringLiteral("-k %1 -p %2 -c listen_addresses='' -c fsync=off")
                            .arg(dir_.path())
                            .arg(Port),
                        QStringLiteral("start")},
                       why);
        return started_;
    }

    QString url() const
    {
        // libpq reads a host that starts with a slash as a socket directory, and the port selects
        // the socket file inside it.
        return QStringLiteral("postgresql:///postgres?host=%1&port=%2&user=tolvane")
            .arg(dir_.path())
            .arg(Port);
    }

private:
    static constexpr int Port = 5433; // names the socket file in our own directory only

    QString data() const { return dir_.filePath(QStringLiteral("data")); }

    // Runs the program from bin_, through runuser when runAs_ is set. Output is merged, so why
    // gets the program's error text. A timeout after 90 s, a crash or a nonzero exit code counts
    // as failure.
    bool run(const QString& program, const QStringList& arguments, QString* why = nullptr)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        const QString path = bin_ + QLatin1Char('/') + program;
        if (runAs_.isEmpty())
            p.start(path, arguments);
        else
            p.start(QStringLiteral("runuser"),
                    QStringList{QStringLiteral("-u"), runAs_, QStringLiteral("--"), path} +
                        arguments);
        const bool ok =
            p.waitForFinished(90000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (!ok && why)
            *why = program + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll());
        return ok;
    }

    QTemporaryDir dir_;
    QString bin_;
    QString runAs_;
    bool started_ = false;
};
