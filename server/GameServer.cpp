#include "server/GameServer.h"

#include "server/ClientConnection.h"
#include "server/HandScoring.h"
#include "server/Listener.h"
#include "server/MonotonicClock.h"
#include "server/ServerLog.h"
#include "server/loop/Poller.h"
#include "wire/ClientMessages.h"
#include "wire/ServerMessages.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

GameServer::GameServer(const ServerOptions& options, QObject* parent)
    : QObject(parent), options_(options), listener_(new Listener(this)), poller_(new Poller(this)),
      random_(options.seed ? static_cast<quint64>(*options.seed)
                           : QRandomGenerator::system()->generate64()),
      limits_(options.maxConnections, options.maxPerAddress)
{
    listener_->setMaxPendingConnections(64);
    connect(listener_, &Listener::accepted, this, &GameServer::onAccepted);
}

GameServer::~GameServer()
{
    // The connections unregister from the poller as they go, so they go first.
    qDeleteAll(findChildren<ClientConnection*>(Qt::FindDirectChildrenOnly));
}

bool GameServer::start(QString* error)
{
    if (!storage_) {
        const QString target =
            options_.database.isEmpty() ? QStringLiteral(":memory:") : options_.database;
        storage_ = Storage::Open(target, error);
        if (!storage_)
            return false;
    }
    keeper_.setStorage(storage_.get());
    if (!options_.accountsFile.isEmpty()) {
        Accounts accounts;
        if (!accounts.Load(options_.accountsFile, error))
            return false;
        std::vector<std::pair<QByteArray, CredentialHash>> entries;
        for (auto it = accounts.entries().cbegin(); it != accounts.entries().cend(); ++it)
            entries.push_back({it.key(), {it->iterations, it->salt, it->hash}});
        if (!storage_->storeCredentials(entries, error))
            return false;
        ServerLog::Write(QStringLiteral("%1 accounts imported").arg(accounts.size()));
    }
    // Without accounts anyone logs in as anyone: only this machine may, unless asked plainly.
    const std::optional<bool> checked = storage_->hasCredentials(error);
    if (!checked)
        return false;
    if (!options_.bind.isLoopback() && !*checked && !options_.open) {
        *error = QStringLiteral("refusing to listen on %1 without accounts (anyone could log in "
                                "as anyone); add some with --accounts or --add-account, or add "
                                "--open to allow it")
                     .arg(options_.bind.toString());
        return false;
    }
    if (!poller_->isValid()) {
        *error = QStringLiteral("cannot create an epoll instance");
        return false;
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

namespace
{

QHostAddress PeerAddress(int fd)
{
    sockaddr_storage a{};
    socklen_t size = sizeof a;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0)
        return {};
    return QHostAddress(reinterpret_cast<const sockaddr*>(&a));
}

} // namespace

void GameServer::onAccepted(int fd)
{
    const QHostAddress peer = PeerAddress(fd);
    if (peer.isNull()) { // already gone
        ::close(fd);
        return;
    }
    if (!limits_.admit(peer)) {
        refusalLog_.write(QStringLiteral("too many connections (%1 in all, %2 from %3), "
                                         "refusing one")
                              .arg(limits_.total())
                              .arg(limits_.from(peer))
                              .arg(peer.toString()),
                          MonotonicNowMs());
        ::close(fd);
        return;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ++accepted_;
    auto* connection = new ClientConnection(fd, poller_, this);
    connection->setSendLimit(options_.sendBufferPackets);
    connect(connection, &ClientConnection::packetReceived, this, &GameServer::onPacket);
    connect(connection, &ClientConnection::closed, this, &GameServer::onClosed);
    sessions_.open(connection);
    connection->startLoginDeadline(LoginDeadlineMs);
    ServerLog::Write(QStringLiteral("%1 connected").arg(connection->peer()));
}

void GameServer::onPacket(ClientConnection* connection, const wire::Packet& packet)
{
    const Session* session = sessions_.find(connection);
    if (!session || !connection->isOpen())
        return;
    const bool isLogin =
        packet.CommandCode() == wire::CmdLogin || packet.CommandCode() == wire::CmdReconnectLogin;
    switch (session->stage) {
    case Session::Stage::Seated:
        if (isLogin) {
            ServerLog::Write(QStringLiteral("%1: second login ignored").arg(connection->peer()));
            return;
        }
        session->table->handlePacket(connection, packet);
        return;
    case Session::Stage::Connected:
        if (session->checking)
            return;
        if (isLogin) {
            // A reconnect is throttled like a login: the token is only 16 bits.
            if (const std::optional<wire::Login> request = wire::DecodeLogin(packet))
                beginLogin(connection, *request);
        } else if (packet.CommandCode() != wire::CmdKeepAlive) {
            connection->logIgnored(
                QStringLiteral("command %1 before login ignored").arg(packet.CommandCode()));
        }
        return;
    case Session::Stage::Authenticated: // being seated: nothing else is read meanwhile
    case Session::Stage::Held:
    case Session::Stage::Gone:
        return;
    }
}

void GameServer::refuseLogin(ClientConnection* connection, int outcome, const QString& why)
{
    if (outcome == wire::LoginRefused)
        throttle_.failed(connection->address(), MonotonicNowMs());
    sessions_.leave(connection);
    connection->logIgnored(QStringLiteral("login refused: %1").arg(why));
    connection->send(wire::EncodeLoginResult({std::uint8_t(options_.timeoutLimit),
                                              std::uint8_t(options_.turnSeconds),
                                              std::uint8_t(outcome), QString()}));
    connection->closeAfterFlush();
}

// Unknown account, wrong credential or token, or nothing held: the client gives up.
void GameServer::refuseReconnect(ClientConnection* connection, const QString& why)
{
    throttle_.failed(connection->address(), MonotonicNowMs());
    sessions_.leave(connection);
    connection->logIgnored(QStringLiteral("reconnect refused: %1").arg(why));
    connection->send(wire::EncodeReconnectResult({2}));
    connection->closeAfterFlush();
}

// After failed logins from its address a login waits its turn on a timer, so guessing from one
// host neither runs quickly nor holds up anyone else.
void GameServer::beginLogin(ClientConnection* connection, const wire::Login& request)
{
    const qint64 wait = throttle_.reserve(connection->address(), MonotonicNowMs());
    if (wait <= 0)
        return checkLogin(connection, request);
    sessions_.setChecking(connection, true);
    QTimer::singleShot(wait, connection, [this, connection, request] {
        sessions_.setChecking(connection, false);
        if (connection->isOpen())
            checkLogin(connection, request);
    });
}

// What Authenticate needs to know of the account; nothing when the accounts cannot be read.
// While the database holds no account, any credential is accepted.
std::optional<CredentialCheck> GameServer::credentialCheck(const QByteArray& account)
{
    QString error;
    const std::optional<bool> checking = storage_->hasCredentials(&error);
    bool failed = false;
    const std::optional<CredentialHash> stored =
        checking.value_or(false) ? storage_->credential(account, &failed, &error) : std::nullopt;
    if (!checking || failed) {
        ServerLog::Write(error);
        return std::nullopt;
    }
    static const Accounts::Entry unknown = Accounts::MakeEntry("no such account");
    CredentialCheck check;
    check.required = *checking;
    if (stored)
        check.stored = Accounts::Entry{stored->iterations, stored->salt, stored->hash};
    check.standIn = unknown;
    return check;
}

void GameServer::checkLogin(ClientConnection* connection, const wire::Login& request)
{
    const std::optional<CredentialCheck> check =
        IsAcceptableAccount(request.account) ? credentialCheck(request.account) : CredentialCheck{};
    if (!check) {
        return afterCheck(connection, request, {false, QStringLiteral("accounts cannot be read")});
    }
    afterCheck(connection, request, Authenticate(request, *check));
}

void GameServer::afterCheck(ClientConnection* connection, const wire::Login& request,
                            const LoginVerdict& verdict)
{
    if (!verdict.accepted) {
        if (request.reconnect)
            return refuseReconnect(connection, verdict.why);
        return refuseLogin(connection, wire::LoginRefused, verdict.why);
    }
    sessions_.authenticate(connection, request.account);
    if (request.reconnect)
        return resumeSeat(connection,
                          static_cast<quint16>(request.token[0] | request.token[1] << 8));
    seatNewcomer(connection);
}

void GameServer::seatNewcomer(ClientConnection* connection)
{
    const QByteArray account = sessions_.find(connection)->account;
    const QString name = QString::fromLatin1(account);
    // A fresh login gives up the seat its lost connection still holds.
    if (GameTable* held = sessions_.heldTable(account)) {
        held->releaseDropped(account);
        sessions_.release(account);
    }
    if (sessions_.seatedConnection(account))
        return refuseLogin(connection, wire::LoginRefused,
                           QStringLiteral("%1 is already seated").arg(name));

    throttle_.succeeded(connection->address());

    PlayerRecord fresh;
    fresh.account = account;
    fresh.nickname = name;
    fresh.avatar = "m1";
    fresh.sex = 1;
    fresh.region = QStringLiteral("本地");
    fresh.title = QStringLiteral("新手上路");
    fresh.coins = startCoins();
    QString error;
    const std::optional<PlayerRecord> stored = storage_->loadPlayer(fresh, &error);
    if (!stored) {
        ServerLog::Write(error);
        return refuseLogin(connection, wire::LoginRefused,
                           QStringLiteral("%1: no record").arg(name));
    }
    PlayerProfile profile = HandKeeper::ProfileOf(*stored);
    if (profile.coins < HandScoring::MaxLoss(options_.stake))
        return refuseLogin(connection, wire::LoginStartFailed,
                           QStringLiteral("%1 lacks coins").arg(name));
    if (!storage_->countLogin(account, &error)) {
        ServerLog::Write(error);
        return refuseLogin(connection, wire::LoginRefused,
                           QStringLiteral("%1: no record").arg(name));
    }
    ++profile.logins;
    GameTable* table = tableForNewcomer();

    connection->send(wire::EncodeLoginResult(
        {std::uint8_t(options_.timeoutLimit), std::uint8_t(options_.turnSeconds),
         wire::LoginAccepted, QString::fromLatin1(options_.webUrl)}));
    const int seat = table->seatHuman(connection, profile);
    if (seat < 0) { // tableForNewcomer() only offers tables with room
        sessions_.leave(connection);
        connection->closeAfterFlush();
        return;
    }
    sessions_.seat(connection, table);
    connection->markLoggedIn();
    ServerLog::Write(QStringLiteral("%1: %2 logged in, table %3 seat %4")
                         .arg(connection->peer(), name)
                         .arg(table->id())
                         .arg(seat));
}

// A reconnect login brings the session token of the connection whose seat it takes: a seat held
// for a lost connection, or one whose connection the server has not yet noticed is lost.
void GameServer::resumeSeat(ClientConnection* connection, quint16 token)
{
    const QByteArray account = sessions_.find(connection)->account;
    const QString name = QString::fromLatin1(account);
    int seat = -1;
    GameTable* table = nullptr;
    ClientConnection* old = sessions_.seatedConnection(account);
    if (old && old != connection && old->token() == token) {
        table = sessions_.find(old)->table;
        seat = table->rebindHuman(old, connection);
        if (seat >= 0) {
            sessions_.rebind(old, connection);
            ServerLog::Write(QStringLiteral("%1: %2 reconnects, closing its old connection %3")
                                 .arg(connection->peer(), name, old->peer()));
            old->abort(); // its session is gone: its close changes nothing at the table
        }
    } else if ((table = sessions_.heldTable(account))) {
        seat = table->resumeHuman(connection, account, token);
        if (seat >= 0)
            sessions_.resume(connection);
    }
    if (seat < 0)
        return refuseReconnect(connection, QStringLiteral("%1: nothing to resume").arg(name));
    throttle_.succeeded(connection->address());
    connection->markLoggedIn();
    ServerLog::Write(QStringLiteral("%1: %2 reconnected, table %3 seat %4")
                         .arg(connection->peer(), name)
                         .arg(table->id())
                         .arg(seat));
}

std::int64_t GameServer::startCoins() const
{
    return options_.startCoins > 0
               ? options_.startCoins
               : std::max<std::int64_t>(20000, 100 * static_cast<std::int64_t>(options_.stake));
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
    s.firstHandWaitMs = options_.firstHandWaitSeconds * 1000;
    s.reconnectGraceMs = options_.reconnectGraceSeconds * 1000;
    s.maxMissedPackets = options_.sendBufferPackets;
    auto* table = new GameTable(nextTableId_++, s, random_.generate64(), this);
    connect(table, &GameTable::humanLeft, this, &GameServer::onHumanLeft);
    connect(table, &GameTable::becameEmpty, this, &GameServer::onTableEmpty);
    connect(table, &GameTable::droppedSeatReleased, this,
            [this, table](const QByteArray& a) { sessions_.release(a, table); });
    table->setResultKeeper([this](std::array<PlayerProfile, 4>& profiles,
                                  const std::array<HandScoring::SeatOutcome, 4>& outcomes) {
        return keeper_.keep(profiles, outcomes);
    });
    connect(table, &GameTable::humanDropped, this, [this](const QByteArray& account) {
        QString error;
        if (!storage_->recordDrop(account, &error))
            ServerLog::Write(error);
    });
    tables_.append(table);
    emit tableCreated(table);
    return table;
}

void GameServer::onHumanLeft(ClientConnection* connection)
{
    if (!connection)
        return;
    sessions_.leave(connection);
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
    const Session* session = sessions_.find(connection);
    if (session && session->stage == Session::Stage::Seated) {
        GameTable* table = session->table;
        // A connection lost without a leave notice keeps its seat for a while; one dropped for
        // not reading has lost packets a catch-up could not replace, so it counts as leaving.
        if (!connection->overflowed() && table->dropHuman(connection)) {
            sessions_.hold(connection);
        } else {
            sessions_.leave(connection);
            table->removeHuman(connection);
        }
    }
    sessions_.close(connection);
    limits_.release(connection->address());
    connection->deleteLater();
}
