/*
 * Finds the build's programs and runs the server and the hall as child processes. ServerRun starts
 * the server on port 0 with its own XDG_DATA_HOME, then reads standard output up to the first full
 * line and takes the port from the "listening on host:port" line. HallRun prepares private ipc and
 * home folders and an environment in its constructor. start hands that environment to the hall and
 * collects the hall's merged output as it arrives. The destructor looks in that output for the
 * client pid.
 */
#include "ServerRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <csignal>

// The environment variable wins. Otherwise the loop climbs from the test program's directory until
// server/tolvane-server exists, and returns the filesystem root when cdUp fails first.
QString BuildDir()
{
    const QString fromEnv = qEnvironmentVariable("TOLVANE_BUILD_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    // Run by hand: the test program lives somewhere below the build directory.
    QDir dir(QCoreApplication::applicationDirPath());
    while (!dir.exists(QStringLiteral("server/tolvane-server")) && dir.cdUp()) {
    }
    return dir.absolutePath();
}

QString ServerProgram()
{
    return BuildDir() + QStringLiteral("/server/tolvane-server");
}

QString ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

int CountMatches(const QString& path, const QRegularExpression& re)
{
    int n = 0;
    // Counts each match in the whole text. A file that cannot be read is treated as empty text.
    for (auto it = re.globalMatch(ReadAll(path)); it.hasNext(); it.next())
        ++n;
    return n;
}

ServerRun::~ServerRun()
{
    kill();
}

void ServerRun::kill()
{
    // Waits up to 10 s after kill so the child is reaped before process_ is destroyed.
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(10000);
    }
}

bool ServerRun::start(const QStringList& arguments, QString* why, const QString& program)
{
    launch(arguments, program);
    return waitUntilListening(why);
}

void ServerRun::launch(const QStringList& arguments, const QString& program)
{
    // The environment is built only while none is set, so one a caller set through process() is
    // kept. STATE_DIRECTORY is removed and XDG_DATA_HOME points at dataHome_.
    if (process_.processEnvironment().isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("STATE_DIRECTORY"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome_.path());
        process_.setProcessEnvironment(env);
    }
    // Port 0 lets the system choose a free port. The caller's arguments come after these defaults.
    process_.start(program, QStringList{QStringLiteral("--port"), QStringLiteral("0"),
                                        QStringLiteral("--bot-delay"), QStringLiteral("0")}
                                << arguments);
}

bool ServerRun::waitUntilListening(QString* why)
{
    if (!process_.waitForStarted(10000)) {
        *why = process_.errorString();
        return false;
    }
    QByteArray line;
    // Output can arrive in pieces, so the loop reads until a newline shows up. Each wait lasts up
    // to 30 s.
    while (!line.contains('\n') && process_.waitForReadyRead(30000))
        line += process_.readAllStandardOutput();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^listening on [^:]+:(\\d+)\n"))
            .match(QString::fromLatin1(line));
    if (!m.hasMatch()) {
        // Waits for the process to end so that its standard error holds the full message.
        process_.waitForFinished(5000);
        *why = QString::fromLocal8Bit(line + process_.readAllStandardError());
        return false;
    }
    port_ = static_cast<quint16>(m.captured(1).toUInt());
    // Keeps every byte read, which can include text after the newline.
    startOutput_ = line;
    return true;
}

HallRun::HallRun()
{
    QDir(dir_.path()).mkpath(QStringLiteral("ipc"));
    QDir(dir_.path()).mkpath(QStringLiteral("home"));
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env_.insert(QStringLiteral("TOLVANE_IPC_DIR"), path(QStringLiteral("ipc")));
    env_.insert(QStringLiteral("TOLVANE_HOME"), path(QStringLiteral("home")));
    env_.insert(QStringLiteral("TOLVANE_NO_SOUND"), QStringLiteral("1"));
    env_.remove(QStringLiteral("TOLVANE_SCREEN"));
}

HallRun::~HallRun()
{
    // The hall starts the client detached; end it by the pid the hall reported.
    const auto started =
        QRegularExpression(QStringLiteral("client started \\(pid (\\d+)\\)")).match(output_);
    if (started.hasMatch())
        ::kill(started.captured(1).toInt(), SIGTERM);
    if (hall_.state() != QProcess::NotRunning) {
        hall_.kill();
        hall_.waitForFinished(5000);
    }
}

bool HallRun::start(quint16 serverPort, const QString& account, const QString& credential,
                    const QString& how)
{
    hall_.setProcessEnvironment(env_);
    hall_.setProcessChannelMode(QProcess::MergedChannels);
    // Connected before start so no output is lost. Every chunk is appended to output_.
    QObject::connect(&hall_, &QProcess::readyRead,
                     [this] { output_ += QString::fromUtf8(hall_.readAll()); });
    hall_.start(BuildDir() + QStringLiteral("/vexo-hall"),
                {how, QStringLiteral("--server"), QStringLiteral("127.0.0.1:%1").arg(serverPort),
                 QStringLiteral("--account"), account, QStringLiteral("--credential"), credential});
    return hall_.waitForStarted(10000);
}
