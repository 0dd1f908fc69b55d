#include "server/GameServer.h"

#include "server/ClientConnection.h"
#include "server/HandAudit.h"
#include "server/HandScoring.h"
#include "server/Listener.h"
#include "server/MetricsRegistry.h"
#include "server/MonotonicClock.h"
#include "server/ServerLog.h"
#include "server/loop/Poller.h"
#include "wire/ClientMessages.h"
#include "wire/ServerMessages.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSysInfo>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

PlayerProfile ProfileOf(const PlayerRecord& r)
{
    PlayerProfile p;
    p.account = r.account;
    p.nickname = r.nickname;
    p.avatar = r.avatar;
    p.sex = r.sex;
    p.region = r.region;
    p.title = r.title;
    p.coins = r.coins;
    p.scorePoints = r.scorePoints;
    p.level = PlayerProfile::LevelForScore(r.scorePoints);
    p.credit = r.credit;
    p.logins = r.logins;
    p.drops = r.drops;
    p.wins = r.wins;
    p.losses = r.losses;
    return p;
}

} // namespace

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
    // Nothing is created on disk before the port is ours: a failed start leaves no trace.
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
    if (!openStorage(error)) {
        listener_->close();
        return false;
    }
    return true;
}

bool GameServer::openStorage(QString* error)
{
    if (!options_.dataDirectory.isEmpty() && !QDir().mkpath(options_.dataDirectory)) {
        *error = QStringLiteral("cannot create the data directory %1 (give --db)")
                     .arg(options_.dataDirectory);
        return false;
    }
    if (!storage_) {
        const QString target =
            options_.database.isEmpty() ? QStringLiteral(":memory:") : options_.database;
        storage_ = Storage::Open(target, error);
        storageFailed_ = !storage_;
        if (!storage_)
            return false;
    }
    if (!importAccounts(error))
        return false;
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
    return true;
}

bool GameServer::importAccounts(QString* error)
{
    if (options_.accountsFile.isEmpty())
        return true;
    Accounts accounts;
    if (!accounts.Load(options_.accountsFile, error))
        return false;
    std::vector<std::pair<QByteArray, CredentialHash>> entries;
    for (auto it = accounts.entries().cbegin(); it != accounts.entries().cend(); ++it)
        entries.push_back({it.key(), {it->iterations, it->salt, it->hash}});
    if (!storage_->storeCredentials(entries, error))
        return false;
    ServerLog::Write(QStringLiteral("%1 accounts imported").arg(accounts.size()));
    return true;
}

QString GameServer::serverId() const
{
    return options_.serverId.isEmpty()
               ? QStringLiteral("%1:%2").arg(QSysInfo::machineHostName()).arg(port())
               : options_.serverId;
}

bool GameServer::databaseAnswers()
{
    QString error;
    return storage_ && storage_->hasCredentials(&error).has_value();
}

void GameServer::stopAccepting()
{
    if (!accepting_)
        return;
    accepting_ = false;
    listener_->close();
    for (ClientConnection* c : findChildren<ClientConnection*>(Qt::FindDirectChildrenOnly)) {
        if (!seated_.contains(c))
            c->closeAfterFlush();
    }
}

bool GameServer::reconfigure(const ServerOptions& options, QString* error)
{
    options_.maxConnections = options.maxConnections;
    options_.maxPerAddress = options.maxPerAddress;
    options_.sendBufferPackets = options.sendBufferPackets;
    options_.chatBurst = options.chatBurst;
    options_.stake = options.stake;
    options_.accountsFile = options.accountsFile;
    limits_.setLimits(options_.maxConnections, options_.maxPerAddress);
    for (GameTable* t : tables_)
        t->reconfigure(options_.chatBurst, options_.stake);
    return importAccounts(error);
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
    if (!accepting_) { // accepted before the listener closed
        ::close(fd);
        return;
    }
    if (!limits_.admit(peer)) {
        MetricsRegistry::Global().add("tolvane_drops_total", "limit");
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
    connection->startLoginDeadline(LoginDeadlineMs);
    ServerLog::Write(QStringLiteral("%1 connected").arg(connection->peer()));
}

void GameServer::onPacket(ClientConnection* connection, const wire::Packet& packet)
{
    if (GameTable* table = seated_.value(connection)) {
        if (packet.CommandCode() == wire::CmdLogin ||
            packet.CommandCode() == wire::CmdReconnectLogin) {
            ServerLog::Write(QStringLiteral("%1: second login ignored").arg(connection->peer()));
            return;
        }
        table->handlePacket(connection, packet);
        return;
    }
    if (!connection->isOpen() || accountOf_.contains(connection) || loginHeld_.contains(connection))
        return;
    switch (packet.CommandCode()) {
    case wire::CmdLogin:
        login(connection, packet);
        break;
    case wire::CmdReconnectLogin: // throttled like a login: the token is only 16 bits
        login(connection, packet);
        break;
    case wire::CmdKeepAlive:
        break;
    default:
        connection->logIgnored(
            QStringLiteral("command %1 before login ignored").arg(packet.CommandCode()));
        break;
    }
}

void GameServer::refuse(ClientConnection* connection, int outcome, const QString& why)
{
    MetricsRegistry::Global().add("tolvane_logins_total",
                                  outcome == wire::LoginRefused ? "refused" : "no_coins");
    if (outcome == wire::LoginRefused)
        throttle_.failed(connection->address(), MonotonicNowMs());
    connection->logIgnored(QStringLiteral("login refused: %1").arg(why));
    connection->send(wire::EncodeLoginResult({std::uint8_t(options_.timeoutLimit),
                                              std::uint8_t(options_.turnSeconds),
                                              std::uint8_t(outcome), QString()}));
    connection->closeAfterFlush();
}

// After failed logins from its address a login waits its turn on a timer, so guessing from one
// host neither runs quickly nor holds up anyone else.
void GameServer::login(ClientConnection* connection, const wire::Packet& packet)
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

void GameServer::loginNow(ClientConnection* connection, const wire::Packet& packet)
{
    const std::optional<wire::Login> request = wire::DecodeLogin(packet);
    if (!request)
        return;
    if (request->reconnect)
        return resume(connection, *request);
    const QByteArray& account = request->account;
    const QByteArray& credential = request->credential;
    if (!IsAcceptableAccount(account))
        return refuse(connection, wire::LoginRefused, QStringLiteral("unusable account name"));
    const QString name = QString::fromLatin1(account);
    if (account.startsWith("robot"))
        return refuse(connection, wire::LoginRefused, QStringLiteral("%1 is a bot name").arg(name));
    QString why;
    if (!checkCredential(account, credential, &why))
        return refuse(connection, wire::LoginRefused, QStringLiteral("%1: %2").arg(name, why));
    // A fresh login gives up the seat its lost connection still holds.
    if (GameTable* held = dropped_.value(account))
        held->releaseDropped(account);
    if (online_.contains(account))
        return refuse(connection, wire::LoginRefused,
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
        return refuse(connection, wire::LoginRefused, QStringLiteral("%1: no record").arg(name));
    }
    PlayerProfile profile = ProfileOf(*stored);
    if (profile.coins < HandScoring::MaxLoss(options_.stake))
        return refuse(connection, wire::LoginStartFailed,
                      QStringLiteral("%1 lacks coins").arg(name));
    if (!storage_->countLogin(account, &error)) {
        ServerLog::Write(error);
        return refuse(connection, wire::LoginRefused, QStringLiteral("%1: no record").arg(name));
    }
    ++profile.logins;
    GameTable* table = tableForNewcomer();

    connection->send(wire::EncodeLoginResult(
        {std::uint8_t(options_.timeoutLimit), std::uint8_t(options_.turnSeconds),
         wire::LoginAccepted, QString::fromLatin1(options_.webUrl)}));
    const int seat = table->seatHuman(connection, profile);
    if (seat < 0) { // tableForNewcomer() only offers tables with room
        connection->closeAfterFlush();
        return;
    }
    connection->markLoggedIn();
    online_.insert(account, connection);
    accountOf_.insert(connection, account);
    seated_.insert(connection, table);
    MetricsRegistry::Global().add("tolvane_logins_total", "accepted");
    ServerLog::Write(QStringLiteral("%1: %2 logged in, table %3 seat %4")
                         .arg(connection->peer(), name)
                         .arg(table->id())
                         .arg(seat));
}

// A reconnect login must bring the account (and credential) and the session token of the lost
// connection whose seat is held.
void GameServer::resume(ClientConnection* connection, const wire::Login& request)
{
    const QByteArray& account = request.account;
    const auto token = static_cast<quint16>(request.token[0] | request.token[1] << 8);
    QString why;
    int seat = -1;
    GameTable* table = nullptr;
    if (IsAcceptableAccount(account) && checkCredential(account, request.credential, &why)) {
        // The old connection may not have noticed its loss yet: the token proves the session.
        ClientConnection* old = online_.value(account);
        if (old && old != connection && old->token() == token && seated_.contains(old)) {
            ServerLog::Write(
                QStringLiteral("%1: %2 reconnects, closing its old connection %3")
                    .arg(connection->peer(), QString::fromLatin1(account), old->peer()));
            old->abort();
        }
        table = dropped_.value(account);
        if (table)
            seat = table->resumeHuman(connection, account, token);
    }
    if (seat < 0) {
        // Unknown account, wrong credential or token, or nothing held: the client gives up.
        throttle_.failed(connection->address(), MonotonicNowMs());
        MetricsRegistry::Global().add("tolvane_logins_total", "reconnect_refused");
        connection->logIgnored(QStringLiteral("reconnect refused"));
        connection->send(wire::EncodeReconnectResult({2}));
        connection->closeAfterFlush();
        return;
    }
    throttle_.succeeded(connection->address());
    dropped_.remove(account);
    connection->markLoggedIn();
    online_.insert(account, connection);
    accountOf_.insert(connection, account);
    seated_.insert(connection, table);
    MetricsRegistry::Global().add("tolvane_logins_total", "reconnected");
    ServerLog::Write(QStringLiteral("%1: %2 reconnected, table %3 seat %4")
                         .arg(connection->peer(), QString::fromLatin1(account))
                         .arg(table->id())
                         .arg(seat));
}

std::int64_t GameServer::startCoins() const
{
    return options_.startCoins > 0
               ? options_.startCoins
               : std::max<std::int64_t>(20000, 100 * static_cast<std::int64_t>(options_.stake));
}

// While the database holds no account, any credential is accepted.
bool GameServer::checkCredential(const QByteArray& account, const QByteArray& credential,
                                 QString* why)
{
    QString error;
    const std::optional<bool> checking = storage_->hasCredentials(&error);
    bool failed = false;
    const std::optional<CredentialHash> stored =
        checking.value_or(false) ? storage_->credential(account, &failed, &error) : std::nullopt;
    if (!checking || failed) {
        ServerLog::Write(error);
        *why = QStringLiteral("accounts cannot be read");
        return false;
    }
    if (!*checking)
        return true;
    // An unknown account costs as much as a known one, so timing does not tell them apart.
    static const Accounts::Entry unknown = Accounts::MakeEntry("no such account");
    const Accounts::Entry entry =
        stored ? Accounts::Entry{stored->iterations, stored->salt, stored->hash} : unknown;
    if (!Accounts::Matches(entry, credential) || !stored) {
        *why = QStringLiteral("wrong credential");
        return false;
    }
    return true;
}

bool GameServer::keepHand(const GameTable* table, std::array<PlayerProfile, 4>& profiles,
                          const std::array<HandScoring::SeatOutcome, 4>& outcomes)
{
    const HandRecord record =
        HandAudit::Finished(serverId(), table->id(), table->handsPlayed(), profiles, outcomes);
    std::vector<SeatChange> changes;
    std::vector<int> seats;
    for (int i = 0; i < 4; ++i) {
        if (profiles[i].bot)
            continue;
        changes.push_back({profiles[i].account, outcomes[i].coinChange, outcomes[i].delta});
        seats.push_back(i);
    }
    std::vector<PlayerRecord> stored;
    QString error;
    QElapsedTimer storing;
    storing.start();
    if (changes.empty() ? !storage_->recordHand(record, &error)
                        : !storage_->applyHand(changes, &stored, &error, &record)) {
        ServerLog::Write(error);
        return false;
    }
    MetricsRegistry::Global().observe("tolvane_store_seconds", storing.nsecsElapsed() / 1e9);
    MetricsRegistry::Global().add("tolvane_hands_finished_total");
    // What is stored also counts hands this player finished on other servers meanwhile.
    for (size_t k = 0; k < seats.size(); ++k) {
        PlayerProfile& p = profiles[seats[k]];
        const PlayerProfile kept = ProfileOf(stored[k]);
        p.coins = kept.coins;
        p.scorePoints = kept.scorePoints;
        p.level = kept.level;
        p.credit = kept.credit;
        p.logins = kept.logins;
        p.drops = kept.drops;
        p.wins = kept.wins;
        p.losses = kept.losses;
    }
    return true;
}

void GameServer::recordVoid(const GameTable* table, int hand, const QString& reason)
{
    MetricsRegistry::Global().add("tolvane_hands_voided_total", reason.toLatin1().constData());
    std::array<QByteArray, 4> accounts;
    for (int i = 0; i < 4; ++i)
        accounts[i] = table->occupied(i) ? table->profileOf(i).account : QByteArray();
    QString error;
    if (!storage_->recordHand(HandAudit::Voided(serverId(), table->id(), hand, accounts, reason),
                              &error))
        ServerLog::Write(error);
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
    connect(table, &GameTable::droppedSeatReleased, this, [this, table](const QByteArray& a) {
        if (dropped_.value(a) == table)
            dropped_.remove(a);
    });
    table->setResultKeeper([this, table](std::array<PlayerProfile, 4>& profiles,
                                         const std::array<HandScoring::SeatOutcome, 4>& outcomes) {
        return keepHand(table, profiles, outcomes);
    });
    connect(table, &GameTable::handVoided, this,
            [this, table](int hand, const QString& reason) { recordVoid(table, hand, reason); });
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
    GameTable* table = seated_.take(connection);
    const QByteArray account = accountOf_.take(connection);
    if (!account.isEmpty() && online_.value(account) == connection)
        online_.remove(account);
    if (table) {
        MetricsRegistry::Global().add("tolvane_drops_total",
                                      connection->overflowed() ? "overflow" : "lost");
        // A connection lost without a leave notice keeps its seat for a while; one dropped for
        // not reading has lost packets a catch-up could not replace, so it counts as leaving.
        if (!connection->overflowed() && table->dropHuman(connection))
            dropped_.insert(account, table);
        else
            table->removeHuman(connection);
    }
    loginHeld_.remove(connection);
    limits_.release(connection->address());
    connection->deleteLater();
}
