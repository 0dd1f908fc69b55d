// Command-line options of tolvane-server. Every option is one row of the table in
// ServerOptions.cpp, which also reads the config file, writes --help and the man page's option
// list, and says which options a reload (SIGHUP) takes.
#pragma once

#include "server/ops/Namespace.h"
#include "server/session/Accounts.h"
#include "server/session/SignUpMode.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace tolvane::options
{
template <class T> class TypedTable;
}

namespace tolvane::server::ops
{

struct ServerOptions {
    static constexpr quint16 DefaultPort = 6000; // where the hall looks for its server
    std::optional<quint16> port = DefaultPort;   // none: no plain port (TLS only)
    // The TLS port: the same game, each connection in TLS. -1: none.
    int tlsPort = -1;
    QString tlsCertificate; // PEM chain, read at start and on a reload
    QString tlsKey;         // PEM private key of its first certificate
    QHostAddress bind = QHostAddress(QHostAddress::LocalHost);
    int turnSeconds = 15;
    int timeoutLimit = 0;
    int botDelayMs = 700;
    int botFillWaitSeconds = 0;
    QString accountsFile;
    QString logFile;
    std::uint32_t stake = 10;
    std::int64_t startCoins = 0; // coins of a player new to the server; 0: max(20000, 100 × stake)
    std::optional<std::uint64_t> seed;
    QByteArray webUrl;
    int gameOverAfterHands = 0; // 0 = never
    QString gameOverText = QStringLiteral("服务器维护，游戏结束！");
    int graceMs = 5000; // on top of the turn length before the server answers for a seat
    // How long the seat of a lost connection waits for its reconnect login; 0: a lost
    // connection counts as leaving at once.
    int reconnectGraceSeconds = 70;
    QString hashCredentialFor; // --hash-credential ACCOUNT: print an accounts line and exit
    // SQLite file or postgresql:// address; empty keeps players in memory only (the program
    // passes its default file).
    QString database;
    QString addAccount; // --add-account NAME: store a credential read from standard input, exit
    // Accounts players make themselves through the hall.
    SignUpMode signUp = SignUpMode::Closed;
    bool signUpPlain = false;      // also on the plain port (a LAN)
    int signUpsPerAddressHour = 3; // from one address
    int signUpsPerMinute = 30;     // from everyone

    // Limits that keep one connection from holding up the others.
    int chatBurst = 5;             // chat lines a seat may send at once; then one per 800 ms
    int sendBufferPackets = 256;   // unsent packets a connection may have before it is dropped
    int readyWaitSeconds = 20;     // after a hand result; then a bot takes the seat
    int firstHandWaitSeconds = 15; // a full table's first deal without every 开始
    int maxConnections = 512;      // in total
    int maxPerAddress = 16;        // from one remote address
    bool open = false;             // allows a non-loopback --bind while no account is stored
    int maxWatchers = 8;           // per table; 0: tables take no watchers

    // Limits on what a peer that has not logged in may cost.
    int loginDeadlineSeconds = 5; // to send a login after connecting
    int loginsPerSecond = 100;    // credential checks begun, all addresses together
    int hashThreads = 2;          // the worker threads that derive credential hashes
    int hashIterations = Accounts::DefaultIterations; // for credentials stored or rehashed

    // Running as a service.
    QString configFile;     // the file the options were read from, if any
    QString dataDirectory;  // made (after listening) to hold the default database
    int drainSeconds = 120; // a stop lets running hands finish for at most this long
    QHostAddress metricsAddress;
    int metricsPort = -1; // -1: no metrics endpoint
    QString serverId;     // names this server in the audit trail; empty: host:port
    // The host name or address other machines and the hall reach this server at, as the
    // database's registry lists it; empty: the bind address, or for a wildcard one a guess.
    QString advertise;

    // Finished hands kept for replays this many days (a daily clean-up); 0 keeps none.
    int keepHandsDays = 30;
    qint64 keepHandsMaxBytes = 0; // 0: no cap
    // Where hands in play are journaled for a restart after a crash; "off": nowhere; empty:
    // beside a SQLite database, or in the data directory under the server id for PostgreSQL.
    QString journal;

    // Read when the server runs under systemd and no --config is given.
    static constexpr const char* ServiceConfigFile = "/etc/tolvane/server.conf";

    bool operator==(const ServerOptions&) const = default;

    // The options, one row each.
    static const tolvane::options::TypedTable<ServerOptions>& Table();

    // Parses arguments (argv[0] first), with the lines of --config FILE (or, under systemd, the
    // service's file) before them, so the command line wins. On failure returns nothing and sets
    // error; --help and --version set helpText and return nothing with an empty error.
    static std::optional<ServerOptions> Parse(const QStringList& arguments, QString* error,
                                              QString* helpText);
    // The same without any config file.
    static std::optional<ServerOptions> ParseArguments(const QStringList& arguments, QString* error,
                                                       QString* helpText);

    // A reload: takes from fresh the options the table marks reloadable; the others stay.
    void takeReloadable(const ServerOptions& fresh);
};

} // namespace tolvane::server::ops
