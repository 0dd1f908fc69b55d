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
    s.file.reset();
    if (path.isEmpty())
        return true;
    auto file = std::make_unique<QFile>(path);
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
    // Qt writes "Z" for UTC; every line carries the same "+HH:MM" form instead.
    const QDateTime now = QDateTime::currentDateTime();
    const int offset = now.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
           QStringLiteral("%1%2:%3")
               .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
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
    const QByteArray text = (Now() + QLatin1Char(' ') + line + QLatin1Char('\n')).toUtf8();
    if (s.file) {
        s.file->write(text);
        s.file->flush();
    } else {
        std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
    }
}

} // namespace tolvane::server::base
