/*
 * Keeps one process-wide log state (the open file, its path and an on/off switch) behind State, so
 * the static methods share it. Open and Reopen swap the file. Write stamps each entry with Now,
 * folds it to one line and sends it to the file or to standard error. CatchQtMessages routes Qt's
 * own messages through Write.
 */
#include "server/base/ServerLog.h"

#include "server/base/Namespace.h"

#include <QDateTime>
#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace tolvane::server::base
{

namespace
{

struct LogState {
    std::unique_ptr<QFile> file;
    QString path;
    bool enabled = true;
};

LogState& State()
{
    static LogState state;
    return state;
}

} // namespace

bool ServerLog::Open(const QString& path, QString* error)
{
    LogState& s = State();
    // The old file is dropped before the new one is opened, so a failed open leaves the log on
    // standard error.
    s.file.reset();
    if (path.isEmpty())
        return true;
    auto file = std::make_unique<QFile>(path);
    // Append keeps earlier lines; after a rotation has renamed the file, opening by path starts a
    // new file under the old name.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        *error = QStringLiteral("cannot open log file %1: %2").arg(path, file->errorString());
        return false;
    }
    s.file = std::move(file);
    s.path = path;
    return true;
}

bool ServerLog::Reopen(QString* error)
{
    const QString path = State().path;
    return path.isEmpty() || Open(path, error);
}

QString ServerLog::Now()
{
    return Time(QDateTime::currentMSecsSinceEpoch());
}

QString ServerLog::Time(qint64 ms)
{
    // Qt writes "Z" for UTC; every line carries the same "+HH:MM" form instead.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(ms);
    // This is in seconds east of UTC: +19800 gives 330 minutes and prints +05:30, and -3600 prints
    // -01:00.
    const int offset = now.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
           QStringLiteral("%1%2:%3")
               .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

void ServerLog::CatchQtMessages()
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        const char* kind = type == QtFatalMsg      ? "fatal"
                           : type == QtCriticalMsg ? "critical"
                           : type == QtWarningMsg  ? "warning"
                                                   : "note";
        Write(QStringLiteral("qt %1: %2").arg(QLatin1String(kind), text.trimmed()));
        // A fatal message still ends the process, as Qt's default handler would, but only after
        // its line is written.
        if (type == QtFatalMsg)
            std::abort();
    });
}

void ServerLog::SetEnabled(bool enabled)
{
    State().enabled = enabled;
}

void ServerLog::Write(const QString& line)
{
    LogState& s = State();
    if (!s.enabled)
        return;
    // One entry, one line: a driver's message of several lines is folded, so that every line of
    // the file starts with its time.
    QString folded = line;
    folded.replace(QLatin1String("\r\n"), QLatin1String(" | "))
        .replace(QLatin1Char('\n'), QLatin1String(" | "))
        .replace(QLatin1Char('\r'), QLatin1String(" | "));
    const QByteArray text = (Now() + QLatin1Char(' ') + folded + QLatin1Char('\n')).toUtf8();
    if (s.file) {
        s.file->write(text);
        // Flushed after each line, so an abort loses nothing that was already written.
        s.file->flush();
    } else {
        std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
    }
}

} // namespace tolvane::server::base
