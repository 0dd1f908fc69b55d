/*
 * Runs a game server: listens on a plain and/or a TLS port, opens storage, and keeps one session
 * per accepted connection. Incoming packets are routed by the session's stage. Logins are handed
 * to desk_, whose verdict comes back through afterCheck. That verdict then seats a newcomer,
 * resumes a seat, admits a watcher, records a seat choice or answers a profile question, and every
 * refusal goes through refuse(). start() listens first and then opens storage, which imports
 * accounts and resumes journaled hands. Only then does it join the shared database's server
 * registry and moderation. Tables are created on demand and report results, voids and drops back
 * to storage through callbacks.
 */
#include "server/GameServer.h"

#include "server/Namespace.h"
#include "server/base/ClientConnection.h"
#include "server/base/Listener.h"
#include "server/base/MetricsRegistry.h"
#include "server/base/ServerLog.h"
#include "server/base/TlsContext.h"
#include "server/cluster/AdvertisedAddress.h"
#include "server/loop/OneShot.h"
#include "server/loop/Poller.h"
#include "server/ops/DataDirectory.h"
#include "server/storage/StorageRecords.h"
#include "server/table/HandAudit.h"
#include "server/table/HandRecorder.h"
#include "server/table/HandRetention.h"
#include "server/table/HandScoring.h"
#include "server/table/PlayerInfoPacket.h"
#include "wire/ClientMessages.h"
#include "wire/ServerMessages.h"
#include "wire/WatchMessages.h"

#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSysInfo>
#include <algorithm>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tolvane::server
{

// A seed option makes random_, and with it every table's seed, reproducible; otherwise the system
// generator seeds it. desk_ gets two callbacks: one with the verdict of a check, and one for a
// request it cannot take on.
GameServer::GameServer(const ServerOptions& options, tolvane::server::loop::Clock& clock,
                       QObject* parent)
    : QObject(parent), options_(options), clock_(clock), listener_(new Listener(this)),
      tlsListener_(new Listener(this)), tls_(std::make_unique<TlsContext>()),
      poller_(new tolvane::server::loop::Poller(this)),
      random_(options.seed ? static_cast<quint64>(*options.seed)
                           : QRandomGenerator::system()->generate64()),
      limits_(options.maxConnections, options.maxPerAddress),
      desk_(
          sessions_, clock_, {options.loginsPerSecond, options.hashThreads, options.hashIterations},
          [this](ClientConnection* connection, const wire::Login& request,
                 const LoginVerdict& verdict,
                 bool renewHash) { afterCheck(connection, request, verdict, renewHash); },
          [this](ClientConnection* connection, const wire::Login& request) {
              // remove() returns nonzero only when an account request was pending for this
              // connection. Such a request is answered as a failed account request, not a login
              // refusal.
              if (accountRequests_.remove(connection))
                  return answerAccount(connection, {wire::AccountOutcome::Failed,
                                                    QStringLiteral("服务器繁忙，请稍后再试。")});
              // Every other request desk_ cannot take is refused as busy, under the login kind it
              // asked for.
              refuse(
                  connection,
                  {request.reconnect ? LoginKind::Reconnect : LoginKind::Login, Refusal::Busy, {}});
          }),
      signUps_(clock_, [this](ClientConnection* connection, const wire::AccountAnswer& answer) {
          answerAccount(connection, answer);
      })
{
    // Sign-ups share the desk's hashing pool.
    signUps_.setPool(&desk_.pool());
    signUps_.setSettings(signUpSettings());
    for (Listener* l : {listener_, tlsListener_}) {
        l->setMaxPendingConnections(64);
        // The lambda records which listener accepted, so onAccepted knows whether to attach the
        // TLS context.
        connect(l, &Listener::accepted, this,
                [this, tls = l == tlsListener_](int fd) { onAccepted(fd, tls); });
    }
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
    if (!listen(error))
        return false;
    // The listeners close again, so a failed start also leaves the ports free.
    if (!openStorage(error)) {
        listener_->close();
        tlsListener_->close();
        return false;
    }
    return true;
}

bool GameServer::listen(QString* error)
{
    const bool tls = options_.tlsPort >= 0;
    // The plain port is optional and a negative TLS port means no TLS, so at least one of them
    // must be given.
    if (!options_.port && !tls) {
        *error = QStringLiteral("--port none leaves no port to listen on: give --tls-port");
        return false;
    }
    if (tls && (options_.tlsCertificate.isEmpty() || options_.tlsKey.isEmpty())) {
        *error = QStringLiteral("--tls-port needs --tls-cert and --tls-key");
        return false;
    }
    // The certificate is read before anything listens, so a bad certificate opens no port.
    if (tls && !tls_->load(options_.tlsCertificate, options_.tlsKey, error))
        return false;
    const auto open = [&](Listener* listener, quint16 port) {
        if (listener->listen(options_.bind, port))
            return true;
        *error = QStringLiteral("cannot listen on %1:%2: %3")
                     .arg(options_.bind.toString())
                     .arg(port)
                     .arg(listener->errorString());
        return false;
    };
    if (options_.port && !open(listener_, *options_.port))
        return false;
    // If the TLS port cannot be had, the plain listener closes too: both listen or neither does.
    if (tls && !open(tlsListener_, quint16(options_.tlsPort))) {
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
    // An open storage_ is kept. Without a database path the ":memory:" target is opened.
    if (!storage_) {
        const QString target =
            options_.database.isEmpty() ? QStringLiteral(":memory:") : options_.database;
        storage_ = Storage::Open(target, error);
        storageFailed_ = !storage_;
        if (!storage_)
            return false;
    }
    // Storage is handed to keeper_, desk_ and signUps_ before anything below can use them.
    keeper_.setStorage(storage_.get());
    desk_.setStorage(storage_.get());
    signUps_.setStorage(storage_.get());
    // Kept hands for replays: older ones go at start and then daily.
    if (options_.keepHandsDays > 0 && !findChild<HandRetention*>()) {
        auto* retention = new HandRetention(storage_.get(), options_.keepHandsDays,
                                            options_.keepHandsMaxBytes, this);
        retention->cleanUp(QDateTime::currentMSecsSinceEpoch());
    }
    if (!importAccounts(error))
        return false;
    if (!resumeJournaledHands(error))
        return false;
    desk_.refreshStandIn();
    // Without accounts anyone logs in as anyone: only this machine may, unless asked plainly.
    const std::optional<bool> checked = storage_->hasCredentials(error);
    if (!checked)
        return false;
    // A loopback bind is always allowed; any other address needs accounts in the database or the
    // --open option.
    if (!options_.bind.isLoopback() && !*checked && !options_.open) {
        *error = QStringLiteral("refusing to listen on %1 without accounts (anyone could log in "
                                "as anyone); add some with --accounts or --add-account, or add "
                                "--open to allow it")
                     .arg(options_.bind.toString());
        return false;
    }
    // Joining the registry comes last, after accounts and resumed hands are in place.
    return joinDatabase(error);
}

// ---- Several servers on one database ----

bool GameServer::joinDatabase(QString* error)
{
    if (desk_.standInIterations() > 0 && storage_->commonIterations(error).value_or(-1) == 0 &&
        storage_->hadAccounts(error).value_or(false))
        ServerLog::Write(QStringLiteral("the database's accounts were all removed: nobody can log "
                                        "in until one is added (tolvane-admin add-account)"));
    ServerEntry entry;
    // Before registry_ exists this comes from the options or the host name and port.
    entry.serverId = serverId();
    bool guessed = false;
    // guessed is set when the listener's address did not name one to advertise.
    entry.address = AdvertisedAddress(address(), options_.advertise, LocalAddresses(), &guessed);
    if (guessed)
        ServerLog::Write(QStringLiteral("listening on every address: the hall is told %1 "
                                        "(--advertise names another)")
                             .arg(entry.address));
    entry.port = port();
    entry.startedAt = ServerLog::Now();
    describe(entry);
    // The registry can refresh this server's entry through describe() and list the accounts seated
    // here.
    registry_ = std::make_unique<ServerRegistry>(
        storage_.get(), entry, [this](ServerEntry& e) { describe(e); },
        [this] { return sessions_.accounts(); }, clock_);
    moderation_ = std::make_unique<Moderation>(storage_.get(), clock_);
    // A failure to start either the registry or moderation fails the whole start.
    if (!registry_->start(error) || !moderation_->start(error))
        return false;
    // Needs the started registry, since it may acquire leases.
    keepResumedLeases();
    // Any account the sessions free gives up its lease at once.
    sessions_.setAccountFreed([this](const QByteArray& account) { registry_->release(account); });
    connect(moderation_.get(), &Moderation::sendAway, this, &GameServer::sendAway);
    // Another server took this account's lease, so its seat here ends with a notice.
    connect(registry_.get(), &ServerRegistry::leaseLost, this, [this](const QByteArray& account) {
        sendAway(account, QStringLiteral("你的账号已在另一台服务器入座，这里的座位已结束。"),
                 QStringLiteral("its lease is another server's"));
    });
    // A moderation notice goes to every table as a system line.
    connect(moderation_.get(), &Moderation::notice, this, [this](const QString& line) {
        for (GameTable* t : tables_)
            t->sendSystemLine(line);
    });
    return true;
}

// Fills the counts and a compact JSON row per table; otherServersTables on other servers reads the
// same keys. Tables holding (person, bot, held) = (2, 1, 1) and (4, 0, 0) give 6, 1 and 1.
void GameServer::describe(ServerEntry& e) const
{
    QJsonArray list;
    e.tables = int(tables_.size());
    e.personSeats = e.botSeats = e.heldSeats = 0;
    for (const GameTable* t : tables_) {
        const auto [person, bot, held] = t->seatKinds();
        e.personSeats += person;
        e.botSeats += bot;
        e.heldSeats += held;
        list.append(QJsonObject{{QStringLiteral("table"), t->id()},
                                {QStringLiteral("playing"), t->inHand()},
                                {QStringLiteral("person"), person},
                                {QStringLiteral("bot"), bot},
                                {QStringLiteral("held"), held},
                                {QStringLiteral("watchers"), watchers_.count(t)},
                                {QStringLiteral("accepts"), watchers_.accepts(t)}});
    }
    e.tablesJson = QJsonDocument(list).toJson(QJsonDocument::Compact);
}

// A seated account is told why, then its seat goes to a bot. A seat held for a lost connection is
// released. An account that is neither changes nothing.
void GameServer::sendAway(const QByteArray& account, const QString& line, const QString& why)
{
    const QString name = QString::fromLatin1(account);
    if (ClientConnection* c = sessions_.seatedConnection(account)) {
        wire::Chat text;
        text.text = line;
        c->send(wire::EncodeChat(text));
        ServerLog::Write(QStringLiteral("%1: %2 sent away (%3)").arg(c->peer(), name, why));
        sessions_.find(c)->table->handOverToBot(c);
    } else if (GameTable* held = sessions_.heldTable(account)) {
        ServerLog::Write(QStringLiteral("%1's held seat given up (%2)").arg(name, why));
        held->releaseDropped(account);
    }
}

// Empty until the registry has started.
std::vector<wire::TableListEntry> GameServer::otherServersTables() const
{
    std::vector<wire::TableListEntry> out;
    if (!registry_)
        return out;
    for (const ServerEntry& server : registry_->others()) {
        // The hall connects to what is listed, with credentials: a row not written by a server's
        // own checked --advertise is left out.
        if (!wire::IsPlainHost(server.address) || server.port <= 0 || server.port > 65535)
            continue;
        // An unparsable tablesJson gives an empty array, so that server shows no tables.
        for (const QJsonValue& v : QJsonDocument::fromJson(server.tablesJson).array()) {
            const QJsonObject t = v.toObject();
            wire::TableListEntry e;
            e.host = server.address.left(int(wire::TableListHostBytes));
            e.port = quint16(server.port);
            e.table = std::uint32_t(t.value(QStringLiteral("table")).toInt());
            // Held seats count as people. With person 2, held 1 and bot 3: people 3, seatsTaken
            // clamp(6) = 4. Watchers are clamped to 255 to fit a byte.
            const int people =
                t.value(QStringLiteral("person")).toInt() + t.value(QStringLiteral("held")).toInt();
            e.seatsTaken =
                std::uint8_t(std::clamp(people + t.value(QStringLiteral("bot")).toInt(), 0, 4));
            e.people = std::uint8_t(std::clamp(people, 0, 4));
            e.watchers =
                std::uint8_t(std::clamp(t.value(QStringLiteral("watchers")).toInt(), 0, 255));
            e.acceptsWatchers = t.value(QStringLiteral("accepts")).toBool();
            e.playing = t.value(QStringLiteral("playing")).toBool();
            out.push_back(e);
        }
    }
    return out;
}

// Order: ban, then lease. A ban read that fails sets failed, which skips the lease and refuses the
// login as unavailable. acquire returns nullopt on a database error, false when another server
// holds the account, and true when the lease is now this one's.
bool GameServer::mayTakeSeat(ClientConnection* connection, const QByteArray& account)
{
    const QString name = QString::fromLatin1(account);
    bool failed = false;
    if (const std::optional<Restriction> ban = moderation_->banOf(account, &failed)) {
        refuse(connection, {LoginKind::Login, wire::LoginRefused,
                            QStringLiteral("%1 is banned until %2: %3")
                                .arg(name, ServerLog::Time(ban->untilMs), ban->reason),
                            "banned"});
        return false;
    }
    QString error;
    const std::optional<bool> leased =
        failed ? std::nullopt : registry_->acquire(account, connection->token(), &error);
    if (!leased) {
        // Only acquire's error text is logged; a failed ban read leaves none.
        if (!failed)
            ServerLog::Write(error);
        refuse(connection, {LoginKind::Login, wire::LoginUnavailable,
                            QStringLiteral("%1: the database does not answer").arg(name)});
        return false;
    }
    if (!*leased) {
        refuse(connection, {LoginKind::Login, wire::LoginElsewhere,
                            QStringLiteral("%1 is seated at another server").arg(name)});
        return false;
    }
    return true;
}

// A bot's seat counts as room: it gives way once the hand on is over, and a login that comes
// while the table is full goes where it would have gone without a choice.
void GameServer::keepSeatChoice(ClientConnection* connection, std::uint32_t tableId)
{
    // Only humans count towards full, as the comment above says. Success counts as a good login
    // for the throttle and stores the choice, then answers and closes: the seat itself is taken at
    // the next login, through chosenTable.
    const QByteArray account = sessions_.find(connection)->account;
    const GameTable* table = nullptr;
    for (const GameTable* t : tables_) {
        if (std::uint32_t(t->id()) == tableId)
            table = t;
    }
    if (!table || table->humanCount() >= 4) {
        refuse(connection, {LoginKind::SeatChoice, wire::LoginStartFailed,
                            QStringLiteral("no room at table %1").arg(tableId)});
        return;
    }
    desk_.throttle().succeeded(connection->address(), account);
    MetricsRegistry::Global().add("tolvane_logins_total", "seat_chosen");
    // Stored with the current time; chosenTable's take() reads it back with its own.
    seatChoices_.choose(account, tableId, clock_.nowMs());
    ServerLog::Write(QStringLiteral("%1: %2 chose table %3")
                         .arg(connection->peer(), QString::fromLatin1(account))
                         .arg(tableId));
    sessions_.leave(connection);
    connection->send(LoginAnswer(LoginKind::SeatChoice, wire::LoginAccepted, loginTerms()));
    connection->closeAfterFlush();
}

// The record a first login stores; loadPlayer is handed it for an account not yet stored.
PlayerRecord GameServer::freshRecord(const QByteArray& account) const
{
    PlayerRecord fresh;
    fresh.account = account;
    fresh.nickname = QString::fromLatin1(account);
    fresh.avatar = "m1";
    fresh.sex = 1;
    fresh.region = QStringLiteral("本地");
    fresh.title = QStringLiteral("新手上路");
    fresh.coins = startCoins();
    return fresh;
}

// The account as its next login would find it: an account never seen is stored as a first
// login would store it, so the hall shows the coins the table will.
void GameServer::answerProfile(ClientConnection* connection)
{
    // Any load failure refuses as unavailable. On success the profile is sent, the session is
    // left, and the connection closes once it is sent.
    const QByteArray account = sessions_.find(connection)->account;
    QString error;
    const std::optional<PlayerRecord> stored = storage_->loadPlayer(freshRecord(account), &error);
    if (!stored) {
        ServerLog::Write(error);
        return refuse(connection,
                      {LoginKind::Login, wire::LoginUnavailable,
                       QStringLiteral("%1: no record").arg(QString::fromLatin1(account))});
    }
    desk_.throttle().succeeded(connection->address(), account);
    MetricsRegistry::Global().add("tolvane_logins_total", "account_asked");
    sessions_.leave(connection);
    connection->send(table::PlayerInfo(0, 0, HandKeeper::ProfileOf(*stored), false));
    connection->closeAfterFlush();
}

// take() removes the choice whether or not it can be honoured. A table that is gone or has no room
// for a human falls back to tableForNewcomer in seatNewcomer.
GameTable* GameServer::chosenTable(const QByteArray& account)
{
    const std::optional<std::uint32_t> id = seatChoices_.take(account, clock_.nowMs());
    if (!id)
        return nullptr;
    for (GameTable* t : tables_) {
        if (std::uint32_t(t->id()) == *id && t->canSeatHuman())
            return t;
    }
    ServerLog::Write(QStringLiteral("%1: no room at chosen table %2, seated as usual")
                         .arg(QString::fromLatin1(account))
                         .arg(*id));
    return nullptr;
}

// ---- end of several servers ----

bool GameServer::importAccounts(QString* error)
{
    // No accounts file means nothing to import. A malformed file fails the start.
    if (options_.accountsFile.isEmpty())
        return true;
    Accounts accounts;
    if (!accounts.Load(options_.accountsFile, error))
        return false;
    std::vector<std::pair<QByteArray, CredentialHash>> entries;
    for (auto it = accounts.entries().cbegin(); it != accounts.entries().cend(); ++it)
        entries.push_back({it.key(), {it->iterations, it->salt, it->hash}});
    // The result gives how many were added, which names differ from the database (the database
    // keeps its values), and which were removed there and stay removed.
    const std::optional<CredentialImport> done = storage_->importCredentials(entries, error);
    if (!done)
        return false;
    ServerLog::Write(QStringLiteral("%1 of %2 accounts imported from %3")
                         .arg(done->added)
                         .arg(accounts.size())
                         .arg(options_.accountsFile));
    // Sorted, and at most ten names shown: twelve names show the first ten followed by ", …".
    auto names = [](QList<QByteArray> list) {
        std::sort(list.begin(), list.end());
        QStringList shown;
        for (const QByteArray& a : list.mid(0, 10))
            shown << QString::fromLatin1(a);
        return shown.join(QStringLiteral(", ")) + (list.size() > 10 ? QStringLiteral(", …") : "");
    };
    if (!done->differing.isEmpty())
        ServerLog::Write(QStringLiteral("%1 accounts in %2 differ from the database, whose "
                                        "credentials are kept (tolvane-admin changes them): %3")
                             .arg(done->differing.size())
                             .arg(options_.accountsFile, names(done->differing)));
    if (!done->removed.isEmpty())
        ServerLog::Write(QStringLiteral("%1 accounts in %2 were removed from the database and stay "
                                        "removed: %3")
                             .arg(done->removed.size())
                             .arg(options_.accountsFile, names(done->removed)));
    return true;
}

QString GameServer::serverId() const
{
    // Named once: the port reads 0 after the listener closes for a stop, and the hands that
    // finish then must carry the name their leases carry.
    if (registry_)
        return registry_->serverId();
    // The default is "host:port", for example "gamebox:4000".
    return options_.serverId.isEmpty()
               ? QStringLiteral("%1:%2").arg(QSysInfo::machineHostName()).arg(port())
               : options_.serverId;
}

// A health probe may come as often as anyone likes; the database is asked once a second at most,
// on the game's own loop.
bool GameServer::databaseAnswers()
{
    const qint64 now = clock_.nowMs();
    // healthAskedMs_ below 0 means never asked. A probe within HealthCacheMs of the last real ask
    // gets the cached answer.
    if (healthAskedMs_ >= 0 && now - healthAskedMs_ < HealthCacheMs)
        return healthAnswered_;
    QString error;
    // Any answer from the database counts, whether or not accounts exist; no storage counts as no
    // answer.
    healthAnswered_ = storage_ && storage_->hasCredentials(&error).has_value();
    healthAskedMs_ = now;
    return healthAnswered_;
}

void GameServer::stopAccepting()
{
    // Runs once. onAccepted also reads accepting_, to close sockets accepted just before the
    // listeners closed.
    if (!accepting_)
        return;
    accepting_ = false;
    listener_->close();
    tlsListener_->close();
    // Connections without a session, or still logging in, close after their answer; seated players
    // and watchers stay.
    for (ClientConnection* c : findChildren<ClientConnection*>(Qt::FindDirectChildrenOnly)) {
        const Session* session = sessions_.find(c);
        // Watchers stay to see the running hands end and are told of the stop.
        if (!session || (session->stage != Session::Stage::Seated &&
                         session->stage != Session::Stage::Watching))
            c->closeAfterFlush();
    }
}

bool GameServer::reconfigure(const ServerOptions& options, QString* error)
{
    // Only reloadable options are taken. Open tables get the new chat burst and stake here; tables
    // created later read options_ in createTable.
    options_.takeReloadable(options);
    limits_.setLimits(options_.maxConnections, options_.maxPerAddress);
    signUps_.setSettings(signUpSettings());
    for (GameTable* t : tables_)
        t->reconfigure(options_.chatBurst, options_.stake);
    // The accounts file is read at start only: a reload (the log-rotation signal) must not bring
    // back what tolvane-admin removed.
    return reloadTls(error);
}

bool GameServer::reloadTls(QString* error)
{
    // Nothing to reload without a TLS listener.
    if (!tlsListener_->isListening())
        return true;
    if (!tls_->load(options_.tlsCertificate, options_.tlsKey, error)) {
        *error += QStringLiteral("; the certificate in use stays");
        return false;
    }
    ServerLog::Write(
        QStringLiteral("reload: TLS certificate %1 read").arg(options_.tlsCertificate));
    return true;
}

QHostAddress GameServer::address() const
{
    // The plain listener is preferred; a TLS-only server reports the TLS listener's address and
    // port.
    return listener_->isListening() ? listener_->serverAddress() : tlsListener_->serverAddress();
}

quint16 GameServer::port() const
{
    return listener_->isListening() ? listener_->serverPort() : tlsListener_->serverPort();
}

quint16 GameServer::tlsPort() const
{
    // 0 when no TLS port is open.
    return tlsListener_->isListening() ? tlsListener_->serverPort() : 0;
}

namespace
{

QHostAddress PeerAddress(int fd)
{
    sockaddr_storage a{};
    socklen_t size = sizeof a;
    // Fails once the peer is gone, giving a null address. sockaddr_storage holds either IPv4 or
    // IPv6.
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0)
        return {};
    return QHostAddress(reinterpret_cast<const sockaddr*>(&a));
}

} // namespace

void GameServer::onAccepted(int fd, bool tls)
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
    // Every refusal closes the descriptor itself, as no connection object owns it yet.
    if (!limits_.admit(peer)) {
        MetricsRegistry::Global().add("tolvane_drops_total", "limit");
        refusalLog_.write(QStringLiteral("too many connections (%1 in all, %2 from %3), "
                                         "refusing one")
                              .arg(limits_.total())
                              .arg(limits_.from(peer))
                              .arg(peer.toString()),
                          clock_.nowMs());
        ::close(fd);
        return;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ++accepted_;
    // Only connections from the TLS listener get the TLS context.
    auto* connection = new ClientConnection(fd, poller_, clock_, tls ? tls_.get() : nullptr, this);
    connection->setSendLimit(options_.sendBufferPackets);
    connect(connection, &ClientConnection::packetReceived, this, &GameServer::onPacket);
    // closing frees the connection's limit slot before the close completes; see onClosing.
    connect(connection, &ClientConnection::closing, this, &GameServer::onClosing);
    connect(connection, &ClientConnection::closed, this, &GameServer::onClosed);
    connect(connection, &ClientConnection::spokePlain, this, &GameServer::refusePlain);
    // The session opens before the login deadline starts; the deadline is given in seconds and
    // started in milliseconds.
    sessions_.open(connection);
    connection->startLoginDeadline(options_.loginDeadlineSeconds * 1000);
    connectionLog_.write(QStringLiteral("%1 connected").arg(connection->peer()), clock_.nowMs());
}

// A peer that spoke without TLS on the TLS port gets a chat line and a failed-start answer, loses
// its session, and is closed once both are sent.
void GameServer::refusePlain(ClientConnection* connection)
{
    wire::Chat line;
    line.text = QStringLiteral("此端口只接受加密连接(TLS)，请使用新版大厅连接。");
    connection->send(wire::EncodeChat(line));
    connection->send(LoginAnswer(LoginKind::Login, wire::LoginStartFailed, loginTerms()));
    sessions_.leave(connection);
    connection->closeAfterFlush();
}

void GameServer::onPacket(ClientConnection* connection, const wire::Packet& packet)
{
    const Session* session = sessions_.find(connection);
    // Packets that arrive after the session ended, or after a close began, are dropped.
    if (!session || !connection->isOpen())
        return;
    const bool isLogin = packet.CommandCode() == wire::CmdLogin ||
                         packet.CommandCode() == wire::CmdReconnectLogin ||
                         packet.CommandCode() == wire::CmdWatchLogin;
    switch (session->stage) {
    case Session::Stage::Seated:
        if (isLogin) {
            ServerLog::Write(QStringLiteral("%1: second login ignored").arg(connection->peer()));
            return;
        }
        session->table->handlePacket(connection, packet);
        return;
    case Session::Stage::Connected:
        // While desk_ is still checking this connection, everything else it sends is ignored, a
        // second login included.
        if (session->checking)
            return;
        // Watch logins, seat choices and account questions decode to the same shape. Each is tried
        // before the plain login check, so a watch login never reaches it.
        if (const std::optional<wire::WatchLogin> watch = wire::DecodeWatchLogin(packet)) {
            // Table 0 would read as no table at all: a seat, which a watcher never asked for.
            if (watch->table == 0)
                return refuse(connection, {LoginKind::Watch, wire::LoginStartFailed,
                                           QStringLiteral("no table 0 to watch")});
            wire::Login request{watch->account, watch->credential, false, {}};
            request.watchTable = watch->table;
            desk_.begin(connection, request);
        } else if (const std::optional<wire::WatchLogin> choice = wire::DecodeSeatChoice(packet)) {
            // choosing_ and asking_ tell afterCheck where to send the verdict: keepSeatChoice or
            // answerProfile.
            choosing_.insert(connection, choice->table);
            desk_.begin(connection, {choice->account, choice->credential, false, {}});
        } else if (const std::optional<wire::WatchLogin> question =
                       wire::DecodeAccountQuestion(packet)) {
            asking_.insert(connection);
            desk_.begin(connection, {question->account, question->credential, false, {}});
        } else if (isLogin) {
            // A reconnect is throttled like a login: the token is only 16 bits.
            if (const std::optional<wire::Login> request = wire::DecodeLogin(packet))
                desk_.begin(connection, *request);
        } else if (const std::optional<wire::AccountRequest> account =
                       wire::DecodeAccountRequest(packet)) {
            accountRequest(connection, *account);
        } else if (packet.CommandCode() == wire::CmdTableListRequest) {
            sendTableList(connection);
        } else if (packet.CommandCode() != wire::CmdKeepAlive) {
            connection->logIgnored(
                QStringLiteral("command %1 before login ignored").arg(packet.CommandCode()));
        }
        return;
    case Session::Stage::Watching:
        watchers_.handlePacket(connection, packet);
        return;
    case Session::Stage::Authenticated: // being seated: nothing else is read meanwhile
    case Session::Stage::Gone:
        return;
    }
}

// Before a login anyone may ask, so each connection gets one answer and each address a few a
// second: the answer is many times the request.
void GameServer::sendTableList(ClientConnection* connection)
{
    // One table list per connection: a second is logged and ignored. An address over its rate is
    // closed instead.
    if (sessions_.find(connection)->listed) {
        connection->logIgnored(QStringLiteral("a second table list before login ignored"));
        return;
    }
    sessions_.setListed(connection);
    if (!tableLists_.take(connection->address(), clock_.nowMs())) {
        MetricsRegistry::Global().add("tolvane_table_lists_refused_total");
        connection->logIgnored(QStringLiteral("table lists from this address too fast, closing"));
        connection->closeAfterFlush();
        return;
    }
    // The answer comes from a cache shared by every requester; see tableListAnswer.
    for (const wire::Packet& p : tableListAnswer())
        connection->send(p);
}

LoginTerms GameServer::loginTerms() const
{
    return {options_.timeoutLimit, options_.turnSeconds, options_.webUrl};
}

// Every login that ends here refused ends in this one path: counted, logged at a rate the peer
// cannot raise, answered, its session gone and its connection closed after the answer.
void GameServer::refuse(ClientConnection* connection, const Refusal& r)
{
    // A negative outcome marks a busy refusal: the peer is told LoginStartFailed, and it is
    // counted and logged as busy.
    const bool busy = r.outcome < 0;
    const int outcome = busy ? wire::LoginStartFailed : r.outcome;
    if (busy) {
        MetricsRegistry::Global().add("tolvane_logins_total", "busy");
    } else {
        // An explicit reason wins, then the outcome, then the kind. A reconnect refused with
        // LoginRefused and no reason is counted as "reconnect_refused".
        const char* label = r.reason                            ? r.reason
                            : outcome == wire::LoginUnavailable ? "unavailable"
                            : outcome == wire::LoginElsewhere   ? "elsewhere"
                            : r.kind == LoginKind::Reconnect    ? "reconnect_refused"
                            : r.kind == LoginKind::Watch        ? "watch_refused"
                            : r.kind == LoginKind::SeatChoice   ? "choice_refused"
                                                                : "refused";
        MetricsRegistry::Global().add("tolvane_logins_total", label);
    }
    const Session* session = sessions_.find(connection);
    // The account named in the refusal is preferred; otherwise the session's is used.
    const QByteArray account = session ? session->account : QByteArray();
    // A wrong credential or token counts against its account from that address; a full table,
    // a busy server, a database that does not answer or a seat at another server does not.
    if (!busy && outcome == wire::LoginRefused)
        desk_.throttle().failed(connection->address(), r.account.isEmpty() ? account : r.account,
                                clock_.nowMs());
    // Only plain Login refusals release a lease, as mayTakeSeat acquires one only for those. A
    // lease stays while the account is seated or held here by another connection.
    sessions_.leave(connection);
    // A lease taken for this login goes with it, unless the account sits here all the same.
    if (!busy && r.kind == LoginKind::Login && registry_ && !account.isEmpty() &&
        !sessions_.seatedConnection(account) && !sessions_.heldTable(account))
        registry_->release(account);
    if (busy) {
        refusalLog_.write(
            QStringLiteral("too many logins at once, refusing %1").arg(connection->peer()),
            clock_.nowMs());
    } else {
        const QString what = r.kind == LoginKind::Reconnect    ? QStringLiteral("reconnect")
                             : r.kind == LoginKind::Watch      ? QStringLiteral("watcher")
                             : r.kind == LoginKind::SeatChoice ? QStringLiteral("seat choice")
                                                               : QStringLiteral("login");
        connection->logIgnored(QStringLiteral("%1 refused: %2").arg(what, r.why));
    }
    // The answer goes out before the close, and the close waits for it to be sent.
    connection->send(LoginAnswer(r.kind, outcome, loginTerms()));
    connection->closeAfterFlush();
}

namespace
{

// A database that did not answer is reported as unavailable, which refuse() does not count against
// the account's throttle.
int RefusedOutcome(const LoginVerdict& verdict)
{
    return verdict.unavailable ? wire::LoginUnavailable : wire::LoginRefused;
}

} // namespace

// The verdict is routed by which pending entry names this connection: account request, profile
// question, seat choice, or else a plain, reconnect or watch login. Each entry is erased before
// acting, so nothing is left to misroute a later verdict.
void GameServer::afterCheck(ClientConnection* connection, const wire::Login& request,
                            const LoginVerdict& verdict, bool renewHash)
{
    if (const auto account = accountRequests_.constFind(connection);
        account != accountRequests_.cend()) {
        const wire::AccountRequest r = *account;
        accountRequests_.erase(account);
        return afterAccountCheck(connection, r, verdict);
    }
    if (asking_.remove(connection)) {
        if (!verdict.accepted)
            return refuse(connection, {LoginKind::Login, RefusedOutcome(verdict), verdict.why,
                                       nullptr, request.account});
        sessions_.authenticate(connection, request.account);
        return answerProfile(connection);
    }
    if (const auto choice = choosing_.constFind(connection); choice != choosing_.cend()) {
        const std::uint32_t table = *choice;
        choosing_.erase(choice);
        if (!verdict.accepted)
            return refuse(connection, {LoginKind::Login, RefusedOutcome(verdict), verdict.why,
                                       nullptr, request.account});
        sessions_.authenticate(connection, request.account);
        return keepSeatChoice(connection, table);
    }
    if (!verdict.accepted) {
        // Reconnect is tested before watchTable, so a request carrying both is refused as a
        // reconnect.
        const LoginKind kind = request.reconnect    ? LoginKind::Reconnect
                               : request.watchTable ? LoginKind::Watch
                                                    : LoginKind::Login;
        return refuse(connection,
                      {kind, RefusedOutcome(verdict), verdict.why, nullptr, request.account});
    }
    sessions_.authenticate(connection, request.account);
    if (request.watchTable != 0) {
        watchTable(connection, request.watchTable);
        return;
    }
    const bool seated =
        request.reconnect
            ? resumeSeat(connection, static_cast<quint16>(request.token[0] | request.token[1] << 8))
            : seatNewcomer(connection);
    // The stored hash is renewed only when desk_ asked for it and the player actually got a seat.
    if (seated && renewHash)
        desk_.rehash(request.account, request.credential);
}

bool GameServer::seatNewcomer(ClientConnection* connection)
{
    const QByteArray account = sessions_.find(connection)->account;
    const QString name = QString::fromLatin1(account);
    // A fresh login gives up the seat its lost connection still holds.
    if (GameTable* held = sessions_.heldTable(account))
        held->releaseDropped(account);
    if (sessions_.seatedConnection(account)) {
        refuse(connection, {LoginKind::Login, wire::LoginRefused,
                            QStringLiteral("%1 is already seated").arg(name), "already_seated"});
        return false;
    }
    // Order: already seated, ban and lease, throttle success, record, coins, login count, table.
    // Each refusal stops the rest.
    if (!mayTakeSeat(connection, account))
        return false;

    desk_.throttle().succeeded(connection->address(), account);

    QString error;
    const std::optional<PlayerRecord> stored = storage_->loadPlayer(freshRecord(account), &error);
    if (!stored) {
        ServerLog::Write(error);
        refuse(connection, {LoginKind::Login, wire::LoginUnavailable,
                            QStringLiteral("%1: no record").arg(name)});
        return false;
    }
    PlayerProfile profile = HandKeeper::ProfileOf(*stored);
    // A player must be able to cover the largest loss of one hand at the current stake.
    if (profile.coins < HandScoring::MaxLoss(options_.stake)) {
        refuse(connection, {LoginKind::Login, wire::LoginStartFailed,
                            QStringLiteral("%1 lacks coins").arg(name), "no_coins"});
        return false;
    }
    if (!storage_->countLogin(account, &error)) {
        ServerLog::Write(error);
        refuse(connection, {LoginKind::Login, wire::LoginUnavailable,
                            QStringLiteral("%1: no record").arg(name)});
        return false;
    }
    // Raised by hand to match the count just stored.
    ++profile.logins;
    GameTable* table = chosenTable(account);
    if (!table)
        table = tableForNewcomer();

    // If seatHuman then fails, the connection closes without a refusal and its lease is not
    // released here.
    connection->send(LoginAnswer(LoginKind::Login, wire::LoginAccepted, loginTerms()));
    const int seat = table->seatHuman(connection, profile);
    if (seat < 0) { // tableForNewcomer() only offers tables with room
        sessions_.leave(connection);
        connection->closeAfterFlush();
        return false;
    }
    sessions_.seat(connection, table);
    connection->stopLoginDeadline();
    MetricsRegistry::Global().add("tolvane_logins_total", "accepted");
    ServerLog::Write(QStringLiteral("%1: %2 logged in, table %3 seat %4")
                         .arg(connection->peer(), name)
                         .arg(table->id())
                         .arg(seat));
    return true;
}

// A reconnect login brings the session token of the connection whose seat it takes: a seat held
// for a lost connection, or one whose connection the server has not yet noticed is lost.
bool GameServer::resumeSeat(ClientConnection* connection, quint16 token)
{
    const QByteArray account = sessions_.find(connection)->account;
    const QString name = QString::fromLatin1(account);
    // A ban may be stored before this server has acted on it: the seat goes now, not at the
    // next look at the database.
    bool failed = false;
    // Without moderation no ban applies. A ban also ends any seat the account still has, through
    // sendAway.
    if (const std::optional<Restriction> ban =
            moderation_ ? moderation_->banOf(account, &failed) : std::nullopt) {
        ModerationEvent e;
        e.kind = QStringLiteral("ban");
        e.account = account;
        e.text = ban->reason;
        e.untilMs = ban->untilMs;
        sendAway(account, Moderation::SentAwayLine(e), QStringLiteral("ban: %1").arg(ban->reason));
        refuse(connection, {LoginKind::Reconnect, wire::LoginRefused,
                            QStringLiteral("%1 is banned until %2: %3")
                                .arg(name, ServerLog::Time(ban->untilMs), ban->reason)});
        return false;
    }
    int seat = -1;
    GameTable* table = nullptr;
    ClientConnection* old = sessions_.seatedConnection(account);
    // A live connection with the same token hands its seat over. A token mismatch falls through to
    // the held-seat path, and nothing to resume is refused.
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
        // resumeHuman is given the token, and the seat is resumed only when seat is 0 or more.
        seat = table->resumeHuman(connection, account, token);
        if (seat >= 0)
            sessions_.resume(connection);
    }
    if (seat < 0) {
        refuse(connection, {LoginKind::Reconnect, wire::LoginRefused,
                            QStringLiteral("%1: nothing to resume").arg(name)});
        return false;
    }
    desk_.throttle().succeeded(connection->address(), account);
    connection->stopLoginDeadline();
    MetricsRegistry::Global().add("tolvane_logins_total", "reconnected");
    ServerLog::Write(QStringLiteral("%1: %2 reconnected, table %3 seat %4")
                         .arg(connection->peer(), name)
                         .arg(table->id())
                         .arg(seat));
    return true;
}

// A watcher takes no seat and risks no coins: it needs a table that is there and takes it.
bool GameServer::watchTable(ClientConnection* connection, std::uint32_t tableId)
{
    // Refusals: no such table, no more watchers accepted, a ban, or bans that cannot be read.
    GameTable* table = nullptr;
    for (GameTable* t : tables_) {
        if (std::uint32_t(t->id()) == tableId)
            table = t;
    }
    if (!table) {
        refuse(connection, {LoginKind::Watch, wire::LoginStartFailed,
                            QStringLiteral("no table %1").arg(tableId)});
        return false;
    }
    if (!watchers_.accepts(table)) {
        refuse(connection, {LoginKind::Watch, wire::LoginStartFailed,
                            QStringLiteral("table %1 takes no more watchers").arg(tableId)});
        return false;
    }
    const QByteArray account = sessions_.find(connection)->account;
    bool failed = false;
    if (const std::optional<Restriction> ban =
            moderation_ ? moderation_->banOf(account, &failed) : std::nullopt) {
        refuse(connection,
               {LoginKind::Watch, wire::LoginRefused,
                QStringLiteral("%1 is banned until %2: %3")
                    .arg(QString::fromLatin1(account),
                         QDateTime::fromMSecsSinceEpoch(ban->untilMs).toString(Qt::ISODate),
                         ban->reason)});
        return false;
    }
    if (failed) {
        refuse(connection,
               {LoginKind::Watch, wire::LoginUnavailable,
                QStringLiteral("%1: bans cannot be read").arg(QString::fromLatin1(account))});
        return false;
    }
    desk_.throttle().succeeded(connection->address(), account);
    connection->stopLoginDeadline();
    connection->send(LoginAnswer(LoginKind::Watch, wire::LoginAccepted, loginTerms()));
    MetricsRegistry::Global().add("tolvane_logins_total", "watching");
    // Admitted after the accepted answer, so the answer comes before anything the watchers send.
    watchers_.admit(connection, table);
    return true;
}

std::vector<wire::TableListEntry> GameServer::tableList() const
{
    std::vector<wire::TableListEntry> out;
    for (const GameTable* t : tables_) {
        wire::TableListEntry e;
        // An any-address bind leaves host empty rather than listing the wildcard address.
        e.host = (address() == QHostAddress::AnyIPv4 || address() == QHostAddress::AnyIPv6 ||
                  address() == QHostAddress::Any)
                     ? QString()
                     : address().toString();
        e.port = port();
        e.table = std::uint32_t(t->id());
        // seatsTaken counts every occupied seat, bots included; people counts humans only.
        for (int seat = 0; seat < 4; ++seat)
            e.seatsTaken += t->occupied(seat) ? 1 : 0;
        e.people = std::uint8_t(t->humanCount());
        e.watchers = std::uint8_t(std::min(255, watchers_.count(t)));
        e.acceptsWatchers = watchers_.accepts(t);
        e.playing = t->inHand();
        out.push_back(e);
    }
    return out;
}

const std::vector<wire::Packet>& GameServer::tableListAnswer()
{
    const std::int64_t now = clock_.nowMs();
    // Rebuilt when empty or at least TableListAnswerMs old: this server's tables first, then other
    // servers'.
    if (tableListAnswer_.empty() || now - tableListBuiltMs_ >= TableListAnswerMs) {
        std::vector<wire::TableListEntry> list = tableList();
        for (wire::TableListEntry& e : otherServersTables())
            list.push_back(std::move(e));
        tableListAnswer_ = wire::EncodeTableList(list);
        tableListBuiltMs_ = now;
    }
    return tableListAnswer_;
}

std::int64_t GameServer::startCoins() const
{
    // An explicit positive amount wins; otherwise 100 stakes, at least 20000. Stake 500 gives
    // 50000, stake 100 gives 20000.
    return options_.startCoins > 0
               ? options_.startCoins
               : std::max<std::int64_t>(20000, 100 * static_cast<std::int64_t>(options_.stake));
}

void GameServer::recordVoid(const GameTable* table, int hand, const QString& reason)
{
    MetricsRegistry::Global().add("tolvane_hands_voided_total", reason.toLatin1().constData());
    std::array<QByteArray, 4> accounts;
    // Empty seats are recorded with an empty account.
    for (int i = 0; i < 4; ++i)
        accounts[i] = table->occupied(i) ? table->profileOf(i).account : QByteArray();
    QString error;
    // A failed store is only logged; the void stands.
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
    // With no room anywhere, a new table takes the next id.
    return createTable(nextTableId_++);
}

GameTable* GameServer::createTable(int id)
{
    GameTable::Settings s;
    s.turnSeconds = options_.turnSeconds;
    s.graceMs = options_.graceMs;
    s.botDelayMs = options_.botDelayMs;
    // Options given in seconds become milliseconds here. Settings are read at creation, and only
    // chat burst and stake change later, through reconfigure.
    s.botFillWaitMs = options_.botFillWaitSeconds * 1000;
    s.stake = options_.stake;
    s.gameOverAfterHands = options_.gameOverAfterHands;
    s.gameOverText = options_.gameOverText;
    s.chatBurst = options_.chatBurst;
    s.readyWaitMs = options_.readyWaitSeconds * 1000;
    s.firstHandWaitMs = options_.firstHandWaitSeconds * 1000;
    s.reconnectGraceMs = options_.reconnectGraceSeconds * 1000;
    s.maxMissedPackets = options_.sendBufferPackets;
    // Each table draws its own seed from random_, so a fixed server seed fixes every table's.
    auto* table = new GameTable(id, s, random_.generate64(), &roster_, clock_, this);
    table->setJournal(journal_.get());
    connect(table, &GameTable::humanLeft, this, &GameServer::onHumanLeft);
    // A muted account gets the line to show; an empty string lets the chat through.
    table->setChatGate([this](const QByteArray& account) {
        return moderation_ ? moderation_->muteLine(account) : QString();
    });
    connect(table, &GameTable::becameEmpty, this, &GameServer::onTableEmpty);
    connect(table, &GameTable::droppedSeatReleased, this,
            [this](const QByteArray& a) { sessions_.release(a); });
    // The profiles before the hand are read from the table. failedStoresInARow_ counts consecutive
    // failed keeps and resets on a success.
    table->setResultKeeper([this, table](std::array<PlayerProfile, 4>& profiles,
                                         const std::array<HandScoring::SeatOutcome, 4>& outcomes) {
        std::array<PlayerProfile, 4> before;
        for (int i = 0; i < 4; ++i)
            before[i] = table->profileOf(i);
        const bool kept =
            keeper_.keep(before, profiles, outcomes,
                         HandAudit::Finished(serverId(), table->id(), table->handsPlayed(),
                                             table->handId(), profiles, outcomes));
        failedStoresInARow_ = kept ? 0 : failedStoresInARow_ + 1;
        return kept;
    });
    connect(table, &GameTable::handVoided, this,
            [this, table](int hand, const QString& reason) { recordVoid(table, hand, reason); });
    connect(table, &GameTable::humanDropped, this, [this](const QByteArray& account) {
        QString error;
        if (!storage_->recordDrop(account, &error))
            ServerLog::Write(error);
    });
    // Replays are recorded only when hands are kept for some days.
    if (options_.keepHandsDays > 0)
        new HandRecorder(table, serverId(), [this](const HandReplayRecord& record) {
            QString error;
            qint64 stored = 0;
            if (!storage_->keepHandReplay(record, &error, &stored))
                ServerLog::Write(QStringLiteral("hand not kept for replays: %1").arg(error));
            else
                MetricsRegistry::Global().add("tolvane_kept_hand_bytes_total", "", double(stored));
        });
    tables_.append(table);
    emit tableCreated(table);
    return table;
}

QString GameServer::journalDirectory() const
{
    // Order: "off" disables the journal, then an explicit path wins.
    if (options_.journal == QStringLiteral("off"))
        return {};
    if (!options_.journal.isEmpty())
        return options_.journal;
    const QString& db = options_.database;
    if (db.isEmpty() || db == QStringLiteral(":memory:"))
        return {}; // nothing of the hand would survive anyway
    // A database file "game.db" gets "game.db.hands". For a postgres database the journal goes in
    // the data directory, under the server id with other characters replaced: "box:4000" becomes
    // "hands-box_4000".
    if (!db.startsWith(QStringLiteral("postgres")))
        return db + QStringLiteral(".hands");
    QString why;
    const QString data = options_.dataDirectory.isEmpty()
                             ? DataDirectory::Locate(QProcessEnvironment::systemEnvironment(), &why)
                             : options_.dataDirectory;
    if (data.isEmpty()) {
        ServerLog::Write(QStringLiteral("no hand journal: %1").arg(why));
        return {};
    }
    QString id = serverId();
    id.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    return QDir(data).filePath(QStringLiteral("hands-") + id);
}

bool GameServer::resumeJournaledHands(QString* error)
{
    // Runs once; a later call keeps the open journal.
    if (journal_)
        return true;
    const QString directory = journalDirectory();
    if (directory.isEmpty())
        return true;
    journal_ = std::make_unique<HandJournal>(directory);
    if (!journal_->open(error))
        return false;
    int resumed = 0;
    int voided = 0;
    for (const HandJournal::Found& found : journal_->load()) {
        // New tables never reuse a journaled id: journals for tables 3 and 7 raise nextTableId_ to
        // at least 8.
        nextTableId_ = std::max(nextTableId_, found.table + 1);
        GameTable* table = found.hand ? createTable(found.table) : nullptr;
        QString why = found.why;
        if (table && table->resume(*found.hand, found.records, &why)) {
            ++resumed;
            MetricsRegistry::Global().add("tolvane_hands_resumed_total");
            continue;
        }
        // Unreadable, of another version, or not a hand that replays: that hand alone is void.
        ++voided;
        ServerLog::Write(QStringLiteral("hand journal %1 cannot be resumed (%2): its hand is void")
                             .arg(found.path, why));
        MetricsRegistry::Global().add("tolvane_hands_voided_total", "journal");
        // Accounts whose hand could not be read at all are recorded as "-".
        std::array<QByteArray, 4> accounts{"-", "-", "-", "-"}; // unknown
        if (found.hand) {
            for (int i = 0; i < 4; ++i)
                accounts[i] = found.hand->seats[std::size_t(i)].profile.account;
        }
        QString failure;
        if (!storage_->recordHand(HandAudit::Voided(serverId(), found.table,
                                                    found.hand ? found.hand->handNumber : 0,
                                                    accounts, QStringLiteral("journal")),
                                  &failure))
            ServerLog::Write(failure);
        // The journal is set aside, and the table created for it is deleted, so the void hand is
        // not tried again.
        HandJournal::SetAside(found.path);
        if (table) {
            tables_.removeOne(table);
            delete table;
        }
    }
    if (resumed + voided > 0)
        ServerLog::Write(QStringLiteral("hand journal %1: %2 hands resumed, %3 void")
                             .arg(directory)
                             .arg(resumed)
                             .arg(voided));
    return true;
}

// One read of the leases, not a transaction per seat: thousands of seats resume at once.
void GameServer::keepResumedLeases()
{
    // Accounts with seats held by resumed hands.
    const QList<QByteArray> resumed = roster_.held();
    if (resumed.isEmpty())
        return;
    QString error;
    const std::optional<std::vector<SeatLease>> leases = storage_->leases(clock_.wallMs(), &error);
    if (!leases) {
        ServerLog::Write(error);
        return;
    }
    QHash<QByteArray, QString> holders;
    for (const SeatLease& lease : *leases)
        holders.insert(lease.account, lease.serverId);
    for (const QByteArray& account : resumed) {
        const auto holder = holders.constFind(account);
        if (holder != holders.cend() && *holder == serverId())
            continue;
        // Its lease lapsed while the server was down: taken again unless another server's.
        const std::optional<bool> leased =
            holder == holders.cend() ? registry_->acquire(account, 0, &error) : false;
        if (!leased)
            ServerLog::Write(error);
        // A failed read is logged and the seat kept; only false gives the seat up.
        if (leased.value_or(true))
            continue;
        ServerLog::Write(QStringLiteral("%1 was seated at another server meanwhile: its resumed "
                                        "seat is given up")
                             .arg(QString::fromLatin1(account)));
        if (GameTable* table = sessions_.heldTable(account))
            table->releaseDropped(account);
    }
}

void GameServer::onHumanLeft(ClientConnection* connection)
{
    // A leaving human may have no connection.
    if (!connection)
        return;
    sessions_.leave(connection);
    connection->closeAfterFlush();
}

void GameServer::onTableEmpty(GameTable* table)
{
    // A table already removed is not closed twice. deleteLater, since the signal comes from the
    // table itself.
    if (!tables_.removeOne(table))
        return;
    watchers_.tableClosing(table, QStringLiteral("牌桌已散，旁观结束！"));
    ServerLog::Write(QStringLiteral("table %1 closed").arg(table->id()));
    table->deleteLater();
}

void GameServer::onClosed(ClientConnection* connection)
{
    connectionLog_.write(QStringLiteral("%1 disconnected").arg(connection->peer()), clock_.nowMs());
    const Session* session = sessions_.find(connection);
    // A held seat's session goes at once: what it was is read first.
    const bool watching = session && session->stage == Session::Stage::Watching;
    if (session && session->stage == Session::Stage::Seated) {
        GameTable* table = session->table;
        MetricsRegistry::Global().add("tolvane_drops_total",
                                      connection->overflowed() ? "overflow" : "lost");
        // A connection lost without a leave notice keeps its seat for a while; one dropped for
        // not reading has lost packets a catch-up could not replace, so it counts as leaving.
        if (!connection->overflowed() && table->dropHuman(connection)) {
            sessions_.hold(connection);
        } else {
            sessions_.leave(connection);
            table->removeHuman(connection);
        }
    }
    if (watching)
        watchers_.lost(connection);
    // Pending routes for this connection are cleared, so afterCheck finds none for it.
    choosing_.remove(connection);
    accountRequests_.remove(connection);
    asking_.remove(connection);
    sessions_.close(connection);
    // Deleted later, since closed() is emitted by this connection.
    connection->deleteLater();
}

// A closing connection may wait a while for its peer to read; its place is free at once.
void GameServer::onClosing(ClientConnection* connection)
{
    // The connection slot is freed as soon as the close begins, not when it finishes.
    limits_.release(connection->address());
}

} // namespace tolvane::server
