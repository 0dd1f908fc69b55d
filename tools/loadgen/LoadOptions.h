// Command line of tolvane-loadgen. Every count and time is bounded, and the server must be on a
// loopback address. Every option is one row of the table in LoadOptions.cpp.
#pragma once

#include "tools/loadgen/Namespace.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <optional>

namespace tolvane::options
{
template <class T> class TypedTable;
}

namespace tolvane::loadgen
{

struct LoadOptions {
    QString serverProgram; // --server-program: started on a free loopback port for the run
    QHostAddress address;  // --connect HOST:PORT: a server already running
    quint16 port = 0;
    qint64 serverPid = 0;  // --server-pid: whose CPU and memory to report with --connect
    int connections = 100; // 1..MaxConnections
    int seconds = 30;      // the measured interval, 1..MaxSeconds
    int warmupSeconds = 5; // after every connection has logged in
    int rampPerSecond = 1000;
    int thinkMs = 1000;
    int chatEvery = 20;
    int scrapeEverySeconds = 0; // with --server-program: GET /metrics that often; 0 never
    int firstAccount = 0;       // the bots' accounts are load<firstAccount + i>
    bool files = false;         // the server on a database file, without a hand journal
    bool journal = false;       // the server on a database file, journaling its hands
    bool crash = false;         // kill and restart the server after the warm-up, time the resume

    static constexpr int MaxConnections = 20000;
    static constexpr int MaxSeconds = 600;

    static const tolvane::options::TypedTable<LoadOptions>& Table();
    // arguments[0] is the program. Nothing, with error set, for a fault; nothing with text set
    // for --help (and the table's other answers), to be printed before exiting.
    static std::optional<LoadOptions> Parse(const QStringList& arguments, QString* error,
                                            QString* text);
    static QString Help();
};

} // namespace tolvane::loadgen
