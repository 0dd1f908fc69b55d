// Command-line options of tolvane-server.
#pragma once

#include "server/Accounts.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

struct ServerOptions {
    quint16 port = 0;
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

    // Limits that keep one connection from holding up the others.
    int chatBurst = 5;             // chat lines a seat may send at once; then one per 800 ms
    int sendBufferPackets = 256;   // unsent packets a connection may have before it is dropped
    int readyWaitSeconds = 20;     // after a hand result; then a bot takes the seat
    int firstHandWaitSeconds = 15; // a full table's first deal without every 开始
    int maxConnections = 512;      // in total
    int maxPerAddress = 16;        // from one remote address
    bool open = false;             // allows a non-loopback --bind while no account is stored

    // Limits on what a peer that has not logged in may cost.
    int loginDeadlineSeconds = 5; // to send a login after connecting
    int loginsPerSecond = 100;    // credential checks begun, all addresses together
    int hashThreads = 2;          // the worker threads that derive credential hashes
    int hashIterations = Accounts::DefaultIterations; // for credentials stored or rehashed

    // Parses arguments (argv[0] first). On failure returns nothing and sets error; --help sets
    // helpText and returns nothing with an empty error.
    static std::optional<ServerOptions> Parse(const QStringList& arguments, QString* error,
                                              QString* helpText);
};
