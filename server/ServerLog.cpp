/*
 * A process-wide log held in one function-local static state: an optional open file and an on/off
 * flag. Open chooses the file, or standard error for an empty path. Write stamps each line with
 * the local time and sends it to that file if one is open, and to standard error otherwise.
 */
#include "server/ServerLog.h"

#include <QDateTime>
#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <memory>

namespace
{

struct LogState {
    std::unique_ptr<QFile> file;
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
    // The old file is dropped first, so a failed open leaves the log on standard error rather than
    // on the previous file.
    s.file.reset();
    if (path.isEmpty())
        return true;
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        *error = QStringLiteral("cannot open log file %1: %2").arg(path, file->errorString());
        return false;
    }
    s.file = std::move(file);
    return true;
}

void ServerLog::SetEnabled(bool enabled)
{
    State().enabled = enabled;
}

void ServerLog::Write(const QString& line)
{
    LogState& s = State();
    // When disabled, no line is even formatted.
    if (!s.enabled)
        return;
    const QByteArray text = (QDateTime::currentDateTime().toString(Qt::ISODateWithMs) +
                             QLatin1Char(' ') + line + QLatin1Char('\n'))
                                .toUtf8();
    if (s.file) {
        s.file->write(text);
        // Flushed after every line, so lines already written reach the file even if the process
        // ends abruptly.
        s.file->flush();
    } else {
        std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
    }
}
