/*
 * Runs one load test. start checks the descriptor limit, starts a server of its own or takes the
 * given one, and arms the timers. The ramp timer opens bots in small batches, and watchLogins
 * waits for their logins; after the warm-up, either beginMeasuring or crashServer runs. After the
 * measured interval, report gathers the bots' counters and the /proc figures of both processes
 * into reportText_ and asks the server for its own latency with SIGUSR1; finishReport prints once
 * that answer or a timeout arrives. In the crash path the server is killed and restarted on the
 * same port, and watchResumes reports how many seats the bots got back; deadline_ ends a run that
 * stalls, and every path ends by emitting finished.
 */
#include "tools/loadgen/LoadRun.h"

#include "tools/loadgen/LoadBot.h"
#include "tools/loadgen/Namespace.h"

#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace tolvane::loadgen
{

namespace
{

// utime + stime of a process, in seconds.
double CpuSeconds(qint64 pid)
{
    // Pid 0 reads this process's own figures.
    QFile f(pid > 0 ? QStringLiteral("/proc/%1/stat").arg(pid) : QStringLiteral("/proc/self/stat"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = f.readAll();
    // The command name sits in parentheses and may itself contain spaces or parentheses, so fields
    // are counted from after the last ')'. Index 0 is then the state (field 3), so indices 11 and
    // 12 are utime and stime, fields 14 and 15.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    // The times are in clock ticks; dividing by the ticks per second gives seconds.
    return double(fields[11].toLongLong() + fields[12].toLongLong()) /
           double(::sysconf(_SC_CLK_TCK));
}

// Nanoseconds the process's main thread has spent waiting for a processor (schedstat's second
// field): on a shared machine, what the latencies owe to others' work.
double RunQueueWaitSeconds(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/schedstat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // A file that cannot be read, or that lacks the field, gives 0.
    return f.readAll().split(' ').value(1).toDouble() / 1e9;
}

// Reads a value from the process's status file by its key: "VmRSS:   12345 kB" gives 12345, and a
// missing key or file gives 0.
double StatusKb(qint64 pid, const char* key)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble();
    }
    return 0;
}

// At most 16 bots share a source address, the server's default per-address cap.
QHostAddress SourceAddress(int index)
{
    const int a = index / 16;
    return QHostAddress(QStringLiteral("127.1.%1.%2").arg(a / 250).arg(a % 250 + 1));
}

template <typename... Args> void Say(QByteArray& out, const char* format, Args... args)
{
    // A line longer than the buffer is cut short by snprintf rather than overflowing it.
    char line[512];
    std::snprintf(line, sizeof line, format, args...);
    out += line;
}

float Percentile(std::vector<float>& v, double q)
{
    if (v.empty())
        return 0;
    // The rank is q*(n-1), rounded: with 10 samples the median is index 5 and p99 is index 9, and
    // the min keeps the rank in range.
    const std::size_t k = std::min(v.size() - 1, std::size_t(q * double(v.size() - 1) + 0.5));
    // nth_element puts the k-th smallest value at k and reorders the rest, which is why the vector
    // is taken by reference.
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(k), v.end());
    return v[k];
}

// The bots' sockets and, inherited, the server's: both need a descriptor per connection and a
// few more. The soft limit is raised as far as the hard one allows, and the hard one too where
// the process may (as root); else the run is refused with how to allow it.
bool EnoughDescriptors(int connections, QString* error)
{
    // 64 descriptors are kept spare beyond one per connection.
    const rlim_t need = rlim_t(connections) + 64;
    rlimit limit{};
    // If the limit cannot be read, the run goes ahead.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return true;
    if (limit.rlim_cur >= need)
        return true;
    // The first try raises the soft limit to need and, if need is above the hard limit, the hard
    // one too, which takes privilege; when the hard limit already suffices, this call simply
    // succeeds.
    rlimit raised{need, std::max(need, limit.rlim_max)};
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
        return true;
    // Otherwise the soft limit goes as high as the hard one allows, never below where it was: soft
    // 1024 and hard 4096 with 20000 connections gives 4096, still short of 20064, so the run is
    // refused.
    raised = {std::max(limit.rlim_cur, std::min(need, limit.rlim_max)), limit.rlim_max};
    ::setrlimit(RLIMIT_NOFILE, &raised);
    if (raised.rlim_cur >= need)
        return true;
    *error = QStringLiteral("%1 connections need %2 open files, and this process may have %3; "
                            "raise the limit first (as root: prlimit --pid $$ --nofile=%2:%2, or "
                            "a nofile line in /etc/security/limits.conf)")
                 .arg(connections)
                 .arg(qulonglong(need))
                 .arg(qulonglong(limit.rlim_max));
    return false;
}

} // namespace

LoadRun::LoadRun(const LoadOptions& options, QObject* parent) : QObject(parent), options_(options)
{
    // The ramp ticks every 10 ms, and openSome sizes each batch to that rate.
    ramp_.setInterval(10);
    connect(&ramp_, &QTimer::timeout, this, &LoadRun::openSome);
    watch_.setInterval(200);
    // Logins are checked every 200 ms once the ramp has ended.
    connect(&watch_, &QTimer::timeout, this, &LoadRun::watchLogins);
    deadline_.setSingleShot(true);
    // The overall deadline fails a run that stalls anywhere; report and watchResumes stop it.
    connect(&deadline_, &QTimer::timeout, this, [this] { giveUp(QStringLiteral("time is up")); });
    latencyWait_.setSingleShot(true);
    // Fires finishReport when the server has not answered SIGUSR1 in time.
    connect(&latencyWait_, &QTimer::timeout, this, &LoadRun::finishReport);
}

LoadRun::~LoadRun()
{
    // Before the poller they are registered with.
    qDeleteAll(bots_);
    bots_.clear();
    // The server is disconnected first, so the finished signal caused by this kill does not report
    // the run as failed during destruction.
    if (server_ != nullptr && server_->state() != QProcess::NotRunning) {
        server_->disconnect(this);
        server_->kill();
        server_->waitForFinished(5000);
    }
}

bool LoadRun::startServer(QString* error)
{
    server_ = new QProcess(this);
    server_->setProcessChannelMode(QProcess::SeparateChannels);
    // Only standard output is read: its first lines give the ports, and later it carries the
    // latency answer.
    server_->setStandardErrorFile(QProcess::nullDevice());
    // Tables fill with the load's own players before any bot would sit down.
    const bool journal = options_.journal || options_.crash;
    // --crash implies a journal, and a journal implies a database file.
    const bool files = journal || options_.files;
    // Port 0 lets the server choose a free port. The port's value must stay at index 1, since
    // crashServer replaces arguments[1] with the chosen port for the restart.
    QStringList arguments{QStringLiteral("--port"),
                          QStringLiteral("0"),
                          QStringLiteral("--db"),
                          files ? work_.filePath(QStringLiteral("players.db"))
                                : QStringLiteral(":memory:"),
                          QStringLiteral("--log"),
                          work_.filePath(QStringLiteral("server.log")),
                          QStringLiteral("--bot-fill-wait"),
                          QStringLiteral("120"),
                          QStringLiteral("--max-connections"),
                          QString::number(options_.connections + 64),
                          QStringLiteral("--seed"),
                          QStringLiteral("1")};
    if (options_.scrapeEverySeconds > 0)
        arguments << QStringLiteral("--metrics") << QStringLiteral("127.0.0.1:0");
    // A database file without --journal gets the journal turned off explicitly, as the baseline of
    // --journal.
    if (files && !journal)
        arguments << QStringLiteral("--journal") << QStringLiteral("off");
    serverArguments_ = arguments;
    server_->start(options_.serverProgram, arguments);
    if (!server_->waitForStarted(10000)) {
        *error = QStringLiteral("cannot start %1").arg(options_.serverProgram);
        return false;
    }
    // Waits until a whole line is there, or until 10 s pass with no output at all.
    while (!server_->canReadLine() && server_->waitForReadyRead(10000)) {
    }
    const QByteArray first = server_->readLine().trimmed();
    const qsizetype colon = first.lastIndexOf(':');
    bool ok = false;
    // The first line must be "listening on ...:PORT"; the number after the last colon is the port
    // the server chose, and 0 or an unparsable number is a failure.
    port_ = first.startsWith("listening on ") && colon > 0 ? first.mid(colon + 1).toUShort(&ok) : 0;
    if (!ok || port_ == 0) {
        *error = QStringLiteral("the server did not start (%1)").arg(QString::fromUtf8(first));
        return false;
    }
    if (options_.scrapeEverySeconds > 0) {
        // With metrics on, the second line gives their port the same way, and scraping starts at
        // the chosen interval.
        while (!server_->canReadLine() && server_->waitForReadyRead(10000)) {
        }
        const QByteArray second = server_->readLine().trimmed();
        const qsizetype at = second.lastIndexOf(':');
        metricsPort_ =
            second.startsWith("metrics on ") && at > 0 ? second.mid(at + 1).toUShort() : 0;
        if (metricsPort_ == 0) {
            *error =
                QStringLiteral("the server serves no metrics (%1)").arg(QString::fromUtf8(second));
            return false;
        }
        connect(&scraper_, &QTimer::timeout, this, &LoadRun::scrape);
        scraper_.start(options_.scrapeEverySeconds * 1000);
    }
    // Later output is read only through onServerOutput; the server ending early fails the run.
    connect(server_, &QProcess::readyReadStandardOutput, this, &LoadRun::onServerOutput);
    connect(server_, &QProcess::finished, this,
            [this] { giveUp(QStringLiteral("the server ended")); });
    serverPid_ = server_->processId();
    return true;
}

bool LoadRun::start(QString* error)
{
    clock_.start();
    // Checked first, before a server is started, so that the server inherits the raised limit.
    if (!EnoughDescriptors(options_.connections, error))
        return false;
    if (!options_.serverProgram.isEmpty()) {
        if (!work_.isValid()) {
            *error = QStringLiteral("no temporary directory");
            return false;
        }
        if (!startServer(error))
            return false;
    } else {
        port_ = options_.port;
        serverPid_ = options_.serverPid;
    }
    if (serverPid_ > 0)
        rssBeforeKb_ = StatusKb(serverPid_, "VmRSS");
    // The deadline allows for the ramp, 60 s for logins and slack, and the warm-up and interval:
    // 100 connections at 1000 per second with 5 s and 30 s give 100 + 60000 + 35000 = 95100 ms.
    const qint64 rampMs = 1000LL * options_.connections / options_.rampPerSecond;
    deadline_.start(int(rampMs + 60000 + 1000LL * (options_.warmupSeconds + options_.seconds)));
    bots_.reserve(std::size_t(options_.connections));
    ramp_.start();
    watch_.start();
    std::printf("loadgen: %d connections to 127.0.0.1:%u, %d per second\n", options_.connections,
                unsigned(port_), options_.rampPerSecond);
    std::fflush(stdout);
    return true;
}

void LoadRun::openSome()
{
    // 100 ticks a second of rampPerSecond/100 bots each: 1000 per second opens 10 per tick. Below
    // 100 per second, each tick still opens one.
    const int perTick = std::max(1, options_.rampPerSecond / 100);
    for (int i = 0; i < perTick && int(bots_.size()) < options_.connections; ++i) {
        LoadBot::Settings s;
        s.server = options_.address;
        s.port = port_;
        // A bot's position in bots_ is its index, which sets both its source address and its
        // account.
        s.source = SourceAddress(int(bots_.size()));
        s.thinkMs = options_.thinkMs;
        s.chatEvery = options_.chatEvery;
        s.firstAccount = options_.firstAccount;
        // Bots reconnect only in a crash run.
        s.reconnect = options_.crash;
        auto* bot = new LoadBot(int(bots_.size()), s, clock_, &poller_, this);
        bots_.push_back(bot);
        bot->start();
    }
    if (int(bots_.size()) >= options_.connections) {
        ramp_.stop();
        // The time the ramp ended starts the 30 s login wait in watchLogins.
        rampDoneMs_ = clock_.elapsed();
    }
}

void LoadRun::watchLogins()
{
    // Nothing is checked until every bot has been created.
    if (rampDoneMs_ < 0)
        return;
    int in = 0;
    int closed = 0;
    // A bot counts as in once it has logged in and is not closed; closed bots count as closed
    // whether or not they logged in.
    for (const LoadBot* b : bots_) {
        in += b->loggedIn() && !b->closed() ? 1 : 0;
        closed += b->closed() ? 1 : 0;
    }
    // Wait for every login, or 30 s after the last connection was opened.
    if (in + closed < options_.connections && clock_.elapsed() - rampDoneMs_ < 30000)
        return;
    watch_.stop();
    std::printf("loadgen: %d logged in, %d closed, %.1f s after the first connection\n", in, closed,
                double(clock_.elapsed()) / 1000.0);
    std::fflush(stdout);
    loggedInAtStart_ = in;
    // The warm-up follows the login wait; a crash run then goes to crashServer instead of
    // measuring.
    QTimer::singleShot(options_.warmupSeconds * 1000, this,
                       options_.crash ? &LoadRun::crashServer : &LoadRun::beginMeasuring);
}

void LoadRun::beginMeasuring()
{
    // Samples and counts from the warm-up are taken and discarded, so the interval starts from
    // zero.
    for (LoadBot* b : bots_) {
        b->takeLatencies();
        b->takeHandsOver();
        b->takeChats();
    }
    measureStartNs_ = clock_.nsecsElapsed();
    // These are the baselines for CPU and run-queue wait, which report subtracts at the end.
    serverCpu0_ = serverPid_ > 0 ? CpuSeconds(serverPid_) : 0;
    serverWait0_ = serverPid_ > 0 ? RunQueueWaitSeconds(serverPid_) : 0;
    ownCpu0_ = CpuSeconds(0);
    if (serverPid_ > 0)
        ::kill(pid_t(serverPid_), SIGUSR1); // the server starts counting afresh
    QTimer::singleShot(options_.seconds * 1000, this, &LoadRun::report);
}

void LoadRun::report()
{
    deadline_.stop();
    // Seconds in the measured interval, read from the shared clock.
    const double wall = double(clock_.nsecsElapsed() - measureStartNs_) / 1e9;
    std::vector<float> latencies;
    int handsOver = 0;
    int chats = 0;
    int open = 0;
    for (LoadBot* b : bots_) {
        const std::vector<float> l = b->takeLatencies();
        latencies.insert(latencies.end(), l.begin(), l.end());
        handsOver += b->takeHandsOver();
        chats += b->takeChats();
        open += b->loggedIn() && !b->closed() ? 1 : 0;
    }
    // Percent of one core: 3 s of CPU in a 30 s interval is 10 %.
    const double ownCpu = (CpuSeconds(0) - ownCpu0_) / wall * 100.0;
    Say(reportText_,
        "loadgen: measured %.1f s with %d of %d connections playing (%d at the start)\n", wall,
        open, options_.connections, loggedInAtStart_);
    if (serverPid_ > 0) {
        const double serverCpu = (CpuSeconds(serverPid_) - serverCpu0_) / wall * 100.0;
        const double rss = StatusKb(serverPid_, "VmRSS");
        const double wait = (RunQueueWaitSeconds(serverPid_) - serverWait0_) / wall * 100.0;
        Say(reportText_,
            "server CPU: %.1f %% of one core (and %.1f %% of the time ready but waiting "
            "for a processor)\n",
            serverCpu, wait);
        // Memory per connection is the growth since before the load, divided by the bots still
        // playing; with none playing it shows 0.
        Say(reportText_,
            "server resident memory: %.1f MB (%.1f MB before the load, %.1f KB per "
            "connection)\n",
            rss / 1024.0, rssBeforeKb_ / 1024.0,
            open > 0 ? (rss - rssBeforeKb_) / double(open) : 0.0);
    }
    const std::size_t samples = latencies.size();
    const float median = Percentile(latencies, 0.5);
    const float p99 = Percentile(latencies, 0.99);
    const float worst =
        latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end());
    Say(reportText_,
        "bot side, play sent -> its turn received: median %.2f ms, p99 %.2f ms, max %.1f ms "
        "(%zu plays and passes)\n",
        double(median), double(p99), double(worst), samples);
    // Every one of the four players at a table counts its own result of a hand.
    Say(reportText_, "hands finished: %.1f (%.2f per second), chat lines sent: %d\n",
        handsOver / 4.0, handsOver / 4.0 / wall, chats);
    Say(reportText_, "load generator CPU: %.1f %% of one core\n", ownCpu);
    if (metricsPort_ != 0)
        Say(reportText_,
            "metrics fetched every %d s: %d times (%d failed), %.1f KB each, slowest %lld ms\n",
            options_.scrapeEverySeconds, scrapes_, scrapesFailed_,
            scrapes_ > 0 ? double(scrapeBytes_) / scrapes_ / 1024.0 : 0.0,
            static_cast<long long>(slowestScrapeMs_));
    // The run succeeds only if every bot is still logged in and open at the end.
    exitCode_ = open == options_.connections ? 0 : 1;
    if (serverPid_ <= 0) {
        finishReport();
        return;
    }
    // The server's figure for the same interval; a server of our own answers on its output.
    serverLatency_.clear();
    ::kill(pid_t(serverPid_), SIGUSR1);
    // Only a server started here is read for its answer, which is waited for up to 3 s; with
    // --connect the timer fires at once and the answer stays in the server's log.
    awaitingLatency_ = server_ != nullptr;
    latencyWait_.start(awaitingLatency_ ? 3000 : 0);
}

void LoadRun::onServerOutput()
{
    while (server_->canReadLine()) {
        const QByteArray line = server_->readLine().trimmed();
        // The line is always kept, but it finishes the report only while a report is waiting for
        // it.
        if (line.startsWith("turn latency:")) {
            serverLatency_ = line;
            if (awaitingLatency_)
                finishReport();
        }
    }
}

void LoadRun::finishReport()
{
    // Runs once per report: the timer and the server's line may both call it, and the second call
    // finds the text already printed and cleared.
    if (reportText_.isEmpty())
        return;
    awaitingLatency_ = false;
    latencyWait_.stop();
    std::fputs(reportText_.constData(), stdout);
    if (server_ == nullptr)
        std::printf("server side: see the server's log (asked with SIGUSR1)\n");
    else if (serverLatency_.isEmpty())
        std::printf("server side: no answer from the server\n");
    else
        std::printf("server side, packet received -> next turn sent: %s\n",
                    serverLatency_.mid(int(sizeof "turn latency:")).constData());
    std::fflush(stdout);
    reportText_.clear();
    emit finished(exitCode_);
}

// One GET /metrics, as a Prometheus would send it; the answer's time and size are counted.
void LoadRun::scrape()
{
    auto* socket = new QTcpSocket(this);
    // Shared by the lambdas, which run after scrape returns; each lambda has the socket as its
    // context, so it goes away when the socket is deleted.
    auto answer = std::make_shared<QByteArray>();
    const qint64 started = clock_.elapsed();
    // The request is written once connected; the server's answer arrives through readyRead.
    connect(socket, &QTcpSocket::connected, socket, [socket] {
        socket->write("GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/plain\r\n\r\n");
    });
    connect(socket, &QTcpSocket::readyRead, socket,
            [socket, answer] { *answer += socket->readAll(); });
    // Both disconnected and errorOccurred can lead here; the counted property makes the second
    // call do nothing.
    const auto done = [this, socket, answer, started] {
        if (socket->property("counted").toBool())
            return;
        socket->setProperty("counted", true);
        *answer += socket->readAll();
        // Only a 200 answer counts. Its size includes the headers, and its time runs from the
        // start of the request to the end of the connection.
        if (answer->startsWith("HTTP/1.1 200 ")) {
            ++scrapes_;
            scrapeBytes_ += answer->size();
            slowestScrapeMs_ = std::max(slowestScrapeMs_, clock_.elapsed() - started);
        } else {
            ++scrapesFailed_;
        }
        socket->deleteLater();
    };
    connect(socket, &QTcpSocket::disconnected, socket, done);
    connect(socket, &QTcpSocket::errorOccurred, socket, [socket, done] {
        // A remote close is followed by disconnected, which counts the answer; other errors are
        // counted here.
        if (socket->error() != QAbstractSocket::RemoteHostClosedError)
            done();
    });
    socket->connectToHost(QHostAddress(QHostAddress::LocalHost), metricsPort_);
}

void LoadRun::crashServer()
{
    // Seats taken and in-hand flags are recorded per bot index at the moment of the kill, for
    // watchResumes.
    seatedAtCrash_ = 0;
    inHandAtCrash_.clear();
    for (const LoadBot* b : bots_) {
        seatedAtCrash_ += b->loggedIn() && !b->closed() ? 1 : 0;
        inHandAtCrash_.push_back(b->loggedIn() && !b->closed() && b->inHand());
    }
    // The old process's signals are cut so that its death is not taken as the run failing.
    server_->disconnect(this);
    // Restarting the deadline gives the restart and the reconnects 120 s, more than the 66 s the
    // bots keep trying.
    deadline_.start(120000);
    killedAtMs_ = clock_.elapsed();
    ::kill(pid_t(serverPid_), SIGKILL);
    // Waiting for the end lets the restart below reuse the port and database files of a process
    // that is gone.
    server_->waitForFinished(10000);
    server_->deleteLater();
    std::printf("loadgen: server killed (SIGKILL) with %d seats taken\n", seatedAtCrash_);
    std::fflush(stdout);

    server_ = new QProcess(this);
    server_->setProcessChannelMode(QProcess::SeparateChannels);
    server_->setStandardErrorFile(QProcess::nullDevice());
    QStringList arguments = serverArguments_;
    // The restart takes the same arguments but the port the first server chose, so the bots
    // reconnect to the address they already use.
    arguments[1] = QString::number(port_); // the same port, as a restarted service has
    restartedAtMs_ = clock_.elapsed();
    server_->start(options_.serverProgram, arguments);
    if (!server_->waitForStarted(10000))
        return giveUp(QStringLiteral("cannot start the server again"));
    // Allows up to 60 s of silence before the first line, longer than the first start allows.
    while (!server_->canReadLine() && server_->waitForReadyRead(60000)) {
    }
    if (!server_->readLine().startsWith("listening on "))
        return giveUp(QStringLiteral("the server did not start again"));
    // listeningAtMs_ minus restartedAtMs_ is the restart time reported.
    listeningAtMs_ = clock_.elapsed();
    serverPid_ = server_->processId();
    connect(server_, &QProcess::readyReadStandardOutput, this, &LoadRun::onServerOutput);
    connect(server_, &QProcess::finished, this,
            [this] { giveUp(QStringLiteral("the restarted server ended")); });
    connect(&resumes_, &QTimer::timeout, this, &LoadRun::watchResumes);
    // Checked every 100 ms.
    resumes_.start(100);
}

// Every seat back, or every bot given up; at most as long as the client tries.
void LoadRun::watchResumes()
{
    int resumed = 0;
    int waiting = 0;
    int inHand = 0;
    int inHandResumed = 0;
    qint64 last = restartedAtMs_;
    qint64 lastInHand = restartedAtMs_;
    std::vector<float> backAfter; // seconds from the restart, seats in a hand
    for (std::size_t i = 0; i < bots_.size(); ++i) {
        const LoadBot* b = bots_[i];
        // Resumed means resumed after the kill; -1 or an earlier resume does not count.
        const bool back = b->resumedAtMs() > killedAtMs_;
        const bool playing = i < inHandAtCrash_.size() && inHandAtCrash_[i];
        resumed += back ? 1 : 0;
        inHand += playing ? 1 : 0;
        inHandResumed += back && playing ? 1 : 0;
        if (back)
            last = std::max(last, b->resumedAtMs());
        if (back && playing) {
            lastInHand = std::max(lastInHand, b->resumedAtMs());
            backAfter.push_back(float(b->resumedAtMs() - restartedAtMs_) / 1000.0f);
        }
        waiting += b->reconnecting() ? 1 : 0;
    }
    // 3000 ms times 22 is 66000 ms, the time after which a bot that keeps failing gives up, so
    // waiting longer could show nothing more.
    const qint64 limit = qint64(LoadBot::ReconnectEveryMs) * (LoadBot::ReconnectAttempts + 1);
    // Keeps waiting while any bot is still reconnecting, up to that limit counted from the kill.
    if (waiting > 0 && clock_.elapsed() - killedAtMs_ < limit)
        return;
    resumes_.stop();
    deadline_.stop();
    Say(reportText_,
        "restart: listening %.2f s after the start (%.2f s after the kill); %d of %d seats "
        "resumed, the last %.2f s after the restart began (%.2f s after the kill)\n",
        double(listeningAtMs_ - restartedAtMs_) / 1000.0,
        double(listeningAtMs_ - killedAtMs_) / 1000.0, resumed, seatedAtCrash_,
        double(last - restartedAtMs_) / 1000.0, double(last - killedAtMs_) / 1000.0);
    Say(reportText_,
        "of those in a hand (the journal keeps hands in play, not tables between hands): %d of "
        "%d resumed, median %.2f s, p99 %.2f s, the last %.2f s after the restart began\n",
        inHandResumed, inHand, double(Percentile(backAfter, 0.5)),
        double(Percentile(backAfter, 0.99)), double(lastInHand - restartedAtMs_) / 1000.0);
    // The server's own lines about resumed hands are copied from its log into the report.
    QFile log(work_.filePath(QStringLiteral("server.log")));
    if (log.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : log.readAll().split('\n')) {
            if (line.contains("hands resumed"))
                Say(reportText_, "server: %s\n", line.constData());
        }
    }
    std::fputs(reportText_.constData(), stdout);
    std::fflush(stdout);
    reportText_.clear();
    // Success means every seat that was in a hand at the kill came back.
    emit finished(inHandResumed == inHand ? 0 : 1);
}

void LoadRun::giveUp(const QString& why)
{
    // The reason goes to standard error, and the run ends with code 1.
    std::fprintf(stderr, "loadgen: %s\n", why.toLocal8Bit().constData());
    emit finished(1);
}

} // namespace tolvane::loadgen
