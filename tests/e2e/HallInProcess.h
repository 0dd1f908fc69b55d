// The real hall's window in this process, launching the real client (TOLVANE_PATH): its home and
// window messages in a directory of the test's, every line it logs kept, and the client it
// started ended when the test ends.
#pragma once

#include "hall/HallWindow.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <csignal>

using namespace tolvane::hall;

class HallInProcess
{
public:
    HallInProcess(const QTemporaryDir& dir, HallOptions options)
        : hall_(Prepared(dir, std::move(options)))
    {
        QObject::connect(&hall_, &HallWindow::logged,
                         [this](const QString& line) { log_ << line; });
    }
    ~HallInProcess()
    {
        if (const qint64 pid = clientPid(); pid > 0)
            ::kill(pid_t(pid), SIGTERM);
    }

    HallWindow& window() { return hall_; }
    const QStringList& lines() const { return log_; }
    QString log() const { return log_.join(u'\n'); }
    // The client the hall says it started last; 0 before any.
    qint64 clientPid() const
    {
        static const QRegularExpression started(QStringLiteral("client started \\(pid (\\d+)\\)"));
        qint64 pid = 0;
        for (const QString& line : log_)
            if (const auto m = started.match(line); m.hasMatch())
                pid = m.captured(1).toLongLong();
        return pid;
    }

private:
    static HallOptions Prepared(const QTemporaryDir& dir, HallOptions options)
    {
        qputenv("TOLVANE_IPC_DIR", dir.path().toUtf8());
        qputenv("TOLVANE_HOME", dir.path().toUtf8());
        qputenv("TOLVANE_NO_SOUND", "1");
        options.clientPath = QStringLiteral(TOLVANE_PATH);
        return options;
    }

    HallWindow hall_;
    QStringList log_;
};
