#include "server/GameServer.h"

#include "server/ClientConnection.h"
#include "server/HandScoring.h"
#include "server/MonotonicClock.h"
#include "server/PacketBuilders.h"
#include "server/ServerLog.h"

#include <QTcpServer>
#include <QTcpSocket>

using namespace PacketBuilders;

namespace
{

// Accounts are printable ASCII so that they are safe in every field and in the log.
bool IsAcceptableAccount(const QByteArray& account)
{
    if (account.isEmpty() || account.size() > 16)
        return false;
    for (const char c : account) {
        if (c < 0x21 || c > 0x7E)
            return false;
    }
    return true;
}

} // namespace

GameServer::GameServer(const ServerOptions& options, QObject* parent)
    : QObject(parent), options_(options), listener_(new QTcpServer(this)),
      random_(options.seed ? static_cast<quint64>(*options.seed)
                           : QRandomGenerator::system()->generate64()),
      known_(static_cast<qint64>(options.forgetAfterSeconds) * 1000, options.maxKnownPlayers),
      limits_(options.maxConnections, options.maxPerAddress)
{
    listener_->setMaxPendingConnections(64);
    connect(listener_, &QTcpServer::newConnection, this, &GameServer::onNewConnection);
    pruneTimer_.setInterval(PruneIntervalMs);
    connect(&pruneTimer_, &QTimer::timeout, this, [this] {
        known_.prune(MonotonicNowMs(),
                     [this](const QByteArray& account) { return online_.contains(account); });
    });
    pruneTimer_.start();
}

GameServer::~GameServer() = default;

bool GameServer::start(QString* error)
{
    // Without accounts anyone logs in as anyone: only this machine may, unless asked plainly.
    const bool loopback = options_.bind.isLoopback();
    if (!loopback && options_.accountsFile.isEmpty() && !options_.open) {
        *error = QStringLiteral("refusing to listen on %1 without --accounts (anyone could log in "
                                "as anyone); add --open to allow it")
                     .arg(options_.bind.toString());
        return false;
    }
    if (!options_.accountsFile.isEmpty()) {
        if (!accounts_.Load(options_.accountsFile, error))
            return false;
        checkAccounts_ = true;
        ServerLog::Write(QStringLiteral("%1 accounts loaded").arg(accounts_.size()));
    }
    if (!listener_->listen(options_.bind, options_.port)) {
        *error = QStringLiteral("cannot listen on %1:%2: %3")
                     .arg(options_.bind.toString())
                     .arg(options_.port)
                     .arg(listener_->errorString());
        return false;
    }
    return true;
}

QHostAddress GameServer::address() const
{
    return listener_->serverAddress();
}

quint16 GameServer::port() const
{
    return listener_->serverPort();
}

void GameServer::onNewConnection()
{
    while (QTcpSocket* socket = listener_->nextPendingConnection()) {
        if (!limits_.admit(socket->peerAddress())) {
            refusalLog_.write(QStringLiteral("too many connections (%1 in all, %2 from %3), "
                                             "refusing one")
                                  .arg(limits_.total())
                                  .arg(limits_.from(socket->peerAddress()))
                                  .arg(socket->peerAddress().toString()),
                              MonotonicNowMs());
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++accepted_;
        auto* connection = new ClientConnection(socket, this);
        connection->setSendLimit(options_.sendBufferPackets);
        connect(connection, &ClientConnection::packetReceived, this, &GameServer::onPacket);
        connect(connection, &ClientConnection::closed, this, &GameServer::onClosed);
        connection->startLoginDeadline(LoginDeadlineMs);
        ServerLog::Write(QStringLiteral("%1 connected").arg(connection->peer()));
    }
}

void GameServer::onPacket(ClientConnection* connection, const Packet& packet)
{
    if (GameTable* table = seated_.value(connection)) {
        if (packet.command() == CmdLogin || packet.command() == CmdReconnectLogin) {
            ServerLog::Write(QStringLiteral("%1: second login ignored").arg(connection->peer()));
            return;
        }
        table->handlePacket(connection, packet);
        return;
    }
    if (!connection->isOpen() || accountOf_.contains(connection) || loginHeld_.contains(connection))
        return;
    switch (packet.command()) {
    case CmdLogin:
        login(connection, packet);
        break;
    case CmdReconnectLogin:
        // Resuming a hand is not offered yet: the client is told and goes back to the hall.
        ServerLog::Write(QStringLiteral("%1: reconnect refused").arg(connection->peer()));
        connection->send(ReconnectResult(2));
        connection->closeAfterFlush();
        break;
    case CmdKeepAlive:
        break;
    default:
        connection->logIgnored(
            QStringLiteral("command %1 before login ignored").arg(packet.command()));
        break;
    }
}

void GameServer::refuse(ClientConnection* connection, int outcome, const QString& why)
{
    if (outcome == LoginRefused)
        throttle_.failed(connection->address(), MonotonicNowMs());
    connection->logIgnored(QStringLiteral("login refused: %1").arg(why));
    connection->send(LoginResult(outcome, options_.turnSeconds, options_.timeoutLimit, {}));
    connection->closeAfterFlush();
}

// After failed logins from its address a login waits its turn on a timer, so guessing from one
// host neither runs quickly nor holds up anyone else.
void GameServer::login(ClientConnection* connection, const Packet& packet)
{
    const qint64 wait = throttle_.reserve(connection->address(), MonotonicNowMs());
    if (wait <= 0)
        return loginNow(connection, packet);
    loginHeld_.insert(connection);
    QTimer::singleShot(wait, connection, [this, connection, packet] {
        loginHeld_.remove(connection);
        if (connection->isOpen())
            loginNow(connection, packet);
    });
}

void GameServer::loginNow(ClientConnection* connection, const Packet& packet)
{
    const QByteArray account = packet.rawText(16, 16);
    const QByteArray credential = packet.rawText(32, Packet::TokenOffset - 32);
    if (!IsAcceptableAccount(account))
        return refuse(connection, LoginRefused, QStringLiteral("unusable account name"));
    const QString name = QString::fromLatin1(account);
    if (account.startsWith("robot"))
        return refuse(connection, LoginRefused, QStringLiteral("%1 is a bot name").arg(name));
    if (checkAccounts_ && !accounts_.Verify(account, credential))
        return refuse(connection, LoginRefused, QStringLiteral("%1: wrong credential").arg(name));
    if (online_.contains(account))
        return refuse(connection, LoginRefused, QStringLiteral("%1 is already seated").arg(name));

    throttle_.succeeded(connection->address());

    const qint64 now = MonotonicNowMs();
    if (known_.size() >= options_.maxKnownPlayers)
        known_.prune(now, [this](const QByteArray& a) { return online_.contains(a); });
    PlayerProfile profile;
    if (const auto known = known_.find(account)) {
        profile = *known;
    } else {
        profile.account = account;
        profile.nickname = name;
        profile.avatar = "m1";
        profile.sex = 1;
        profile.region = QStringLiteral("本地");
        profile.title = QStringLiteral("新手上路");
        profile.coins =
            options_.startCoins > 0
                ? options_.startCoins
                : std::max<std::int64_t>(20000, 100 * static_cast<std::int64_t>(options_.stake));
    }
    if (profile.coins < HandScoring::MaxLoss(options_.stake))
        return refuse(connection, LoginStartFailed, QStringLiteral("%1 lacks coins").arg(name));
    GameTable* table = tableForNewcomer();
    ++profile.logins;
    known_.store(profile, now);

    connection->send(
        LoginResult(LoginAccepted, options_.turnSeconds, options_.timeoutLimit, options_.webUrl));
    const int seat = table->seatHuman(connection, profile);
    if (seat < 0) { // tableForNewcomer() only offers tables with room
        connection->closeAfterFlush();
        return;
    }
    connection->markLoggedIn();
    online_.insert(account, connection);
    accountOf_.insert(connection, account);
    seated_.insert(connection, table);
    ServerLog::Write(QStringLiteral("%1: %2 logged in, table %3 seat %4")
                         .arg(connection->peer(), name)
                         .arg(table->id())
                         .arg(seat));
}

GameTable* GameServer::tableForNewcomer()
{
    // Join people first: a table with other humans and room, then any table with room.
    for (GameTable* t : tables_) {
        if (t->humanCount() > 0 && t->canSeatHuman())
            return t;
    }
    for (GameTable* t : tables_) {
        if (t->canSeatHuman())
            return t;
    }
    GameTable::Settings s;
    s.turnSeconds = options_.turnSeconds;
    s.graceMs = options_.graceMs;
    s.botDelayMs = options_.botDelayMs;
    s.botFillWaitMs = options_.botFillWaitSeconds * 1000;
    s.stake = options_.stake;
    s.gameOverAfterHands = options_.gameOverAfterHands;
    s.gameOverText = options_.gameOverText;
    s.chatBurst = options_.chatBurst;
    s.readyWaitMs = options_.readyWaitSeconds * 1000;
    auto* table = new GameTable(nextTableId_++, s, random_.generate64(), this);
    connect(table, &GameTable::humanLeft, this, &GameServer::onHumanLeft);
    connect(table, &GameTable::becameEmpty, this, &GameServer::onTableEmpty);
    connect(table, &GameTable::humanProfileChanged, this,
            [this](const PlayerProfile& p) { known_.store(p, MonotonicNowMs()); });
    tables_.append(table);
    emit tableCreated(table);
    return table;
}

void GameServer::onHumanLeft(ClientConnection* connection)
{
    if (!connection)
        return;
    seated_.remove(connection);
    const QByteArray account = accountOf_.take(connection);
    if (!account.isEmpty() && online_.value(account) == connection)
        online_.remove(account);
    connection->closeAfterFlush();
}

void GameServer::onTableEmpty(GameTable* table)
{
    if (!tables_.removeOne(table))
        return;
    ServerLog::Write(QStringLiteral("table %1 closed").arg(table->id()));
    table->deleteLater();
}

void GameServer::onClosed(ClientConnection* connection)
{
    ServerLog::Write(QStringLiteral("%1 disconnected").arg(connection->peer()));
    if (GameTable* table = seated_.value(connection))
        table->removeHuman(connection);
    seated_.remove(connection);
    const QByteArray account = accountOf_.take(connection);
    if (!account.isEmpty() && online_.value(account) == connection)
        online_.remove(account);
    if (!account.isEmpty())
        known_.touch(account, MonotonicNowMs());
    loginHeld_.remove(connection);
    limits_.release(connection->address());
    connection->deleteLater();
}
