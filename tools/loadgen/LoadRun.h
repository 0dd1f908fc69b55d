// A whole load run: the server (started or given), the bots opened at the ramp's pace, a warm-up
// once they have logged in, then the measured interval and its report on standard output.
#pragma once

#include "server/loop/Poller.h"
#include "tools/loadgen/LoadOptions.h"
#include "tools/loadgen/Namespace.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTemporaryDir>
#include <QTimer>
#include <vector>

class QProcess;

namespace tolvane::loadgen
{

class LoadBot;

class LoadRun : public QObject
{
    Q_OBJECT
public:
    explicit LoadRun(const LoadOptions& options, QObject* parent = nullptr);
    ~LoadRun() override;

    // False (with the reason) when the server cannot be started.
    bool start(QString* error);

signals:
    void finished(int exitCode);

private:
    bool startServer(QString* error);
    void openSome();
    void watchLogins();
    void beginMeasuring();
    void report();
    void onServerOutput();
    void finishReport();
    void giveUp(const QString& why);
    void scrape();
    // --crash: SIGKILL, the same server again, then the time until every seat is resumed.
    void crashServer();
    void watchResumes();

    LoadOptions options_;
    QTemporaryDir work_;
    QProcess* server_ = nullptr;
    qint64 serverPid_ = 0;
    quint16 port_ = 0;
    QElapsedTimer clock_;
    tolvane::server::loop::Poller poller_; // every bot's socket
    std::vector<LoadBot*> bots_;
    QTimer ramp_;
    QTimer watch_;
    QTimer deadline_;
    qint64 rampDoneMs_ = -1;
    double rssBeforeKb_ = 0;
    // At the start of the measured interval.
    qint64 measureStartNs_ = 0;
    double serverCpu0_ = 0;
    double serverWait0_ = 0;
    double ownCpu0_ = 0;
    int loggedInAtStart_ = 0;
    // The server's own figure, asked for with SIGUSR1 at both ends of the interval.
    QByteArray serverLatency_;
    bool awaitingLatency_ = false;
    QByteArray reportText_;
    int exitCode_ = 0;
    QTimer latencyWait_;
    // --scrape-every: the server's metrics port and what fetching them cost.
    quint16 metricsPort_ = 0;
    QTimer scraper_;
    int scrapes_ = 0;
    int scrapesFailed_ = 0;
    qint64 slowestScrapeMs_ = 0;
    qint64 scrapeBytes_ = 0;
    // The server's command line, for a restart.
    QStringList serverArguments_;
    int seatedAtCrash_ = 0;
    std::vector<bool> inHandAtCrash_; // by bot
    qint64 killedAtMs_ = -1;
    qint64 restartedAtMs_ = -1;
    qint64 listeningAtMs_ = -1;
    QTimer resumes_;
};

} // namespace tolvane::loadgen
