/*
 * Runs one four-seat card table, where people and bots take seats, hands are dealt and played, and
 * the results are scored and announced. Seating calls scheduleFill, which waits on the fill timer
 * to seat bots and then calls maybeStartHand. That defers startHand through the start timer. Each
 * play or pass goes through hand_, and armActor sets the action timer that moves for bots or for
 * people who run out of time. finishHand scores the hand and hands it to the keeper, then
 * announces it, ends the game or sends people away, and refreshes the seats under the ready
 * deadline. A lost connection leaves its seat held in the shared roster under a drop timer, which
 * keeps the packets the player misses. resume rebuilds a hand from its journal. All these paths
 * share seats_, inHand_, over_ and the roster, and most of them check inHand_ or over_ first.
 */
#include "server/table/GameTable.h"

#include "server/base/ClientConnection.h"
#include "server/base/MetricsRegistry.h"
#include "server/base/ServerLog.h"
#include "server/base/TurnLatency.h"
#include "server/table/Bot.h"
#include "server/table/CardDeck.h"
#include "server/table/HandJournal.h"
#include "server/table/HandResults.h"
#include "server/table/Namespace.h"
#include "server/table/PlayerInfoPacket.h"
#include "wire/ClientMessages.h"
#include "wire/ServerMessages.h"

#include <QUuid>
#include <algorithm>
#include <limits>

namespace tolvane::server::table
{

namespace
{

wire::Packet Ready(int seatFlag, const QByteArray& account)
{
    return wire::EncodeReady({std::uint8_t(seatFlag), 1, QString::fromLatin1(account)});
}

wire::Packet PlayerQuit(const QByteArray& account)
{
    return wire::EncodePlayerQuit({QString::fromLatin1(account)});
}

// Only the low four bits of the mask reach the wire, so callers can pass a complement such as 15 &
// ~flag.
wire::Packet Departure(int subType, int seatMask)
{
    return wire::EncodeDeparture({std::uint8_t(seatMask & 15), std::uint8_t(subType)});
}

// "alice -3 points -30 coins, …; tax 1": who won or paid what, for the log.
QString HandLine(const std::array<QByteArray, 4>& accounts,
                 const std::array<HandScoring::SeatOutcome, 4>& outcomes)
{
    QStringList seats;
    std::uint64_t tax = 0;
    for (int i = 0; i < 4; ++i) {
        seats << QStringLiteral("%1 %2 points %3 coins")
                     .arg(QString::fromLatin1(accounts[i]))
                     .arg(outcomes[i].delta > 0 ? QStringLiteral("+%1").arg(outcomes[i].delta)
                                                : QString::number(outcomes[i].delta))
                     .arg(outcomes[i].coinChange > 0
                              ? QStringLiteral("+%1").arg(outcomes[i].coinChange)
                              : QString::number(outcomes[i].coinChange));
        // The tax is the sum of every seat's deduction, while each seat's own text shows only its
        // points and coin change.
        tax += outcomes[i].deduction;
    }
    return seats.join(QStringLiteral(", ")) + QStringLiteral("; tax %1").arg(tax);
}

} // namespace

GameTable::GameTable(int id, const Settings& settings, quint64 seed, SeatRoster* roster,
                     tolvane::server::loop::Clock& clock, QObject* parent)
    : QObject(parent), id_(id), settings_(settings), random_(seed), chat_(settings.chatBurst),
      clock_(clock)
{
    // Without a shared roster the table owns one, so roster_ is never null afterwards.
    if (!roster)
        ownRoster_ = std::make_unique<SeatRoster>();
    roster_ = roster ? roster : ownRoster_.get();
    readyTimer_.onExpiry([this] { letGoThoseNotReady(); });
    firstHandTimer_.onExpiry([this] { startFirstHandAnyway(); });
    actTimer_.onExpiry([this] { onActTimer(); });
    for (int i = 0; i < 4; ++i)
        dropTimers_[i].onExpiry([this, i] { onDropExpired(i); });
    fillTimer_.onExpiry([this] { fillEmptySeatsWithBots(); });
    startTimer_.onExpiry([this] { startHand(); });
}

GameTable::~GameTable() = default;

void GameTable::log(const QString& text) const
{
    ServerLog::Write(QStringLiteral("table %1: %2").arg(id_).arg(text));
}

// What a person's packets got wrong is logged at a rate that person cannot raise.
void GameTable::ignored(int seat, const QString& text)
{
    // A seated connection applies its own rate limit to the line, and a seat without a connection
    // logs straight to the server log.
    const QString line = QStringLiteral("table %1 seat %2: %3").arg(id_).arg(seat).arg(text);
    if (ClientConnection* c = seats_[seat].connection)
        c->logIgnored(line);
    else
        ServerLog::Write(line);
}

int GameTable::humanCount() const
{
    int n = 0;
    for (const Seat& s : seats_)
        n += (s.occupied && !s.bot) ? 1 : 0;
    return n;
}

bool GameTable::canSeatHuman() const
{
    if (over_)
        return false;
    for (const Seat& s : seats_) {
        // A bot between hands counts as room because seatHuman evicts such a bot when no seat is
        // empty.
        if (!s.occupied || (s.bot && !inHand_))
            return true;
    }
    return false;
}

int GameTable::seatOf(const ClientConnection* connection) const
{
    for (int i = 0; i < 4; ++i) {
        const Seat& s = seats_[i];
        // A held seat never matches, so a dropped connection no longer finds its seat even while
        // the seat waits for a reconnect.
        if (s.occupied && !s.bot && !heldSeat(i) && s.connection == connection)
            return i;
    }
    return -1;
}

const SeatRoster::Entry* GameTable::rosterEntry(int seat) const
{
    const Seat& s = seats_[seat];
    if (!s.occupied || s.bot)
        return nullptr;
    const SeatRoster::Entry* e = roster_->find(s.profile.account);
    // The roster entry is used only when it places this account at this table and seat, so an
    // account the roster has moved elsewhere is not acted on here.
    return e && e->table == this && e->seat == seat ? e : nullptr;
}

bool GameTable::heldSeat(int seat) const
{
    const SeatRoster::Entry* e = rosterEntry(seat);
    return e && e->state == SeatRoster::State::Held;
}

QSet<QByteArray> GameTable::accounts() const
{
    QSet<QByteArray> out;
    for (const Seat& s : seats_) {
        if (s.occupied)
            out.insert(s.profile.account);
    }
    return out;
}

void GameTable::sendTo(int seat, const wire::Packet& packet)
{
    // The signal fires for every send, including sends to bot and held seats, and before the held
    // check.
    emit packetToSeat(seat, packet);
    Seat& s = seats_[seat];
    if (heldSeat(seat)) {
        // A held seat gets no direct send; the roster keeps the packet for replay, up to
        // maxMissedPackets. The remainingTime() != 0 test keeps a seat already being given up from
        // being re-armed on every later packet. resumeHuman reads a remaining time of 0 as "being
        // given up".
        if (!roster_->keep(s.profile.account, packet, settings_.maxMissedPackets) &&
            dropTimers_[seat].remainingTime() != 0) {
            // Too much to catch up on: give the seat up, but not in the middle of this send.
            log(QStringLiteral("seat %1 missed too much to resume").arg(seat));
            dropTimers_[seat].start(0);
        }
        return;
    }
    if (s.occupied && !s.bot && s.connection)
        s.connection->send(packet);
}

void GameTable::broadcast(const wire::Packet& packet, int exceptSeat)
{
    for (int i = 0; i < 4; ++i) {
        if (i != exceptSeat && seats_[i].occupied)
            sendTo(i, packet);
    }
    // The view receives each broadcast once, whatever seat was skipped.
    view_.shared(packet);
}

// Tells every other seat who sits at `seat`.
void GameTable::introduceSeat(int seat, int exceptSeat)
{
    const Seat& who = seats_[seat];
    view_.seatTaken(seat, PlayerInfo(0, FlagOf(seat), who.profile, who.ready));
    for (int i = 0; i < 4; ++i) {
        if (i == seat || i == exceptSeat || !seats_[i].occupied)
            continue;
        sendTo(i, PlayerInfo(FlagOf(i), FlagOf(seat), who.profile, who.ready));
    }
}

int GameTable::seatHuman(ClientConnection* connection, const PlayerProfile& profile)
{
    // Any roster state other than Empty refuses the account, so one account cannot sit twice,
    // whether at this table or elsewhere.
    if (over_ || roster_->stateOf(profile.account) != SeatRoster::State::Empty)
        return -1;
    int seat = -1;
    for (int i = 0; i < 4 && seat < 0; ++i) {
        if (!seats_[i].occupied)
            seat = i;
    }
    // A bot is evicted only between hands. The first bot found is told to quit to the others and
    // replaced, and during a hand a full table refuses the newcomer.
    if (seat < 0 && !inHand_) {
        for (int i = 0; i < 4 && seat < 0; ++i) {
            if (seats_[i].bot) {
                broadcast(PlayerQuit(seats_[i].profile.account), i);
                vacate(i);
                seat = i;
            }
        }
    }
    if (seat < 0)
        return -1;

    Seat& s = seats_[seat];
    s = Seat{};
    s.occupied = true;
    s.bot = false;
    s.connection = connection;
    s.profile = profile;
    chat_.seatTaken(seat);
    roster_->seat(profile.account, this, seat);
    log(QStringLiteral("%1 takes seat %2").arg(QString::fromLatin1(profile.account)).arg(seat));

    // The newcomer first learns its own seat, then everyone else's.
    sendTo(seat, PlayerInfo(FlagOf(seat), FlagOf(seat), s.profile, s.ready));
    for (int i = 0; i < 4; ++i) {
        if (i != seat && seats_[i].occupied)
            sendTo(seat, PlayerInfo(FlagOf(seat), FlagOf(i), seats_[i].profile, seats_[i].ready));
    }
    introduceSeat(seat);
    scheduleFill();
    return seat;
}

void GameTable::seatBot(int seat)
{
    // Accounts and nicknames already at the table are gathered so the new bot's profile avoids
    // them.
    QSet<QByteArray> taken = accounts();
    QSet<QString> names;
    for (const Seat& other : seats_)
        if (other.occupied)
            names.insert(other.profile.nickname);
    Seat& s = seats_[seat];
    s = Seat{};
    chat_.seatFreed(seat);
    s.occupied = true;
    s.bot = true;
    // A bot is ready at once, so only people hold up the start of a hand.
    s.ready = true;
    s.profile = Bot::MakeProfile(random_, taken, minimumCoins(), names);
    log(QStringLiteral("bot %1 takes seat %2")
            .arg(QString::fromLatin1(s.profile.account))
            .arg(seat));
    introduceSeat(seat);
}

void GameTable::vacate(int seat)
{
    // The roster is released only when its entry really belongs to this seat, so an entry now
    // pointing at another table survives.
    if (rosterEntry(seat))
        roster_->vacate(seats_[seat].profile.account);
    seats_[seat] = Seat{};
    chat_.seatFreed(seat);
    dropTimers_[seat].stop();
}

void GameTable::scheduleFill()
{
    // A table with no people never fills with bots or starts a hand.
    if (humanCount() == 0 || over_)
        return;
    bool empty = false;
    for (const Seat& s : seats_)
        empty = empty || !s.occupied;
    if (!empty) {
        maybeStartHand();
        return;
    }
    // A running fill timer is not restarted, so the wait counts from when the first seat stood
    // empty.
    if (!fillTimer_.isActive())
        fillTimer_.start(settings_.botFillWaitMs);
}

void GameTable::fillEmptySeatsWithBots()
{
    // Bots fill seats only between hands; an expiry during a hand does nothing.
    if (inHand_ || over_)
        return;
    for (int i = 0; i < 4; ++i) {
        if (!seats_[i].occupied)
            seatBot(i);
    }
    maybeStartHand();
}

void GameTable::removeHuman(ClientConnection* connection)
{
    const int seat = seatOf(connection);
    if (seat >= 0)
        removeSeat(seat, connection);
}

bool GameTable::dropHuman(ClientConnection* connection)
{
    const int seat = seatOf(connection);
    // Returns false when reconnects are disabled, the game is over, or the connection has no seat;
    // the seat is then not held.
    if (seat < 0 || settings_.reconnectGraceMs <= 0 || over_)
        return false;
    Seat& s = seats_[seat];
    // The hold records the connection's token, which resumeHuman later requires to match.
    if (!roster_->hold(s.profile.account, connection->token()))
        return false;
    s.connection = nullptr;
    dropTimers_[seat].start(settings_.reconnectGraceMs);
    // journal() writes only during a hand, so a drop between hands leaves no record.
    journal(JournaledHand::Held(seat, clock_.wallMs()));
    log(QStringLiteral("%1 lost its connection at seat %2, waiting %3 s")
            .arg(QString::fromLatin1(s.profile.account))
            .arg(seat)
            .arg(settings_.reconnectGraceMs / 1000));
    return true;
}

int GameTable::resumeHuman(ClientConnection* connection, const QByteArray& account, quint16 token)
{
    const SeatRoster::Entry* held = roster_->find(account);
    // All four conditions must hold: the entry exists, names this table, is Held, and carries the
    // same token.
    if (!held || held->table != this || held->state != SeatRoster::State::Held ||
        held->token != token)
        return -1;
    const int seat = held->seat;
    // A drop timer that is stopped or restarted at 0 means sendTo or an expiry is giving the seat
    // up, so the resume is refused.
    if (!dropTimers_[seat].isActive() || dropTimers_[seat].remainingTime() == 0)
        return -1; // being given up
    dropTimers_[seat].stop();
    const std::vector<wire::Packet> missed = *roster_->resume(account, token);
    journal(JournaledHand::Back(seat, clock_.wallMs()));
    Seat& s = seats_[seat];
    s.connection = connection;
    connection->adoptToken(token);
    // Back between hands after the others' deadline: a deadline of its own to continue.
    if (!inHand_ && s.sawResult && !s.ready && !readyTimer_.isActive())
        readyTimer_.start(settings_.readyWaitMs);
    sendTo(seat, wire::EncodeReconnectResult({wire::LoginAccepted}));
    for (const wire::Packet& p : missed)
        connection->send(p); // the table saw them when they were sent
    log(QStringLiteral("%1 back at seat %2, %3 packets caught up")
            .arg(QString::fromLatin1(account))
            .arg(seat)
            .arg(missed.size()));
    return seat;
}

int GameTable::rebindHuman(ClientConnection* from, ClientConnection* to)
{
    const int seat = seatOf(from);
    // An overflowed old connection refuses the rebind. No missed packets are replayed, because the
    // seat was never held.
    if (seat < 0 || settings_.reconnectGraceMs <= 0 || over_ || from->overflowed())
        return -1;
    Seat& s = seats_[seat];
    s.connection = to;
    to->adoptToken(from->token());
    sendTo(seat, wire::EncodeReconnectResult({wire::LoginAccepted}));
    log(QStringLiteral("%1 back at seat %2 on a new connection")
            .arg(QString::fromLatin1(s.profile.account))
            .arg(seat));
    return seat;
}

void GameTable::handOverToBot(ClientConnection* connection)
{
    const int seat = seatOf(connection);
    if (seat < 0)
        return;
    // Between hands, or when this is the only person, the seat is simply removed. Otherwise a bot
    // finishes the hand without the runaway marks that removeSeat adds.
    if (!inHand_ || humanCount() <= 1) {
        removeSeat(seat, connection);
        return;
    }
    standInFor(seat, connection);
    log(QStringLiteral("%1 sent away from seat %2; a bot plays its hand")
            .arg(QString::fromLatin1(seats_[seat].profile.account))
            .arg(seat));
    emit humanLeft(connection);
}

// The profile stays the account's: the hand's outcome is still its own.
void GameTable::standInFor(int seat, ClientConnection* connection)
{
    Seat& s = seats_[seat];
    if (s.connection == connection)
        s.connection = nullptr;
    roster_->vacate(s.profile.account);
    dropTimers_[seat].stop();
    s.bot = true;
    s.standIn = true;
    journal(JournaledHand::StoodIn(seat, clock_.wallMs()));
    // If the seat is to act now, its timer is re-armed with the bot delay instead of the person's
    // turn time.
    if (hand_.actor() == seat)
        armActor();
}

void GameTable::releaseDropped(const QByteArray& account)
{
    const SeatRoster::Entry* held = roster_->find(account);
    // Gives up a held seat at once, as if its grace period had run out.
    if (held && held->table == this && held->state == SeatRoster::State::Held)
        onDropExpired(held->seat);
}

void GameTable::onDropExpired(int seat)
{
    Seat& s = seats_[seat];
    // The timer is stopped first because it may have been restarted at 0 by sendTo. The checks
    // below then skip seats that were resumed, stood in for, or freed since.
    dropTimers_[seat].stop();
    if (!s.occupied || s.bot || !heldSeat(seat))
        return;
    const QByteArray account = s.profile.account;
    removeSeat(seat, nullptr);
    emit droppedSeatReleased(account);
}

void GameTable::removeSeat(int seat, ClientConnection* connection)
{
    // A copy, so the drop count and the profile reported below survive the seat being reset.
    PlayerProfile profile = seats_[seat].profile;
    // Forget the connection first: nothing below may send to it again.
    seats_[seat].connection = nullptr;
    dropTimers_[seat].stop();
    // A runaway costs the others nothing: a bot plays the hand on and the runner pays for it.
    if (inHand_ && humanCount() > 1) {
        ++profile.drops;
        standInFor(seat, nullptr);
        seats_[seat].ranAway = true;
        const std::int64_t charge = HandScoring::MaxLoss(settings_.stake);
        sendSystemLine(QStringLiteral("%1逃跑了，本局由电脑代打，逃跑者扣%2金币")
                           .arg(profile.nickname)
                           .arg(charge));
        log(QStringLiteral("%1 ran away from seat %2; a bot plays on, charged %3")
                .arg(QString::fromLatin1(profile.account))
                .arg(seat)
                .arg(charge));
        emit humanDropped(profile.account);
        emit humanProfileChanged(profile);
        emit humanLeft(connection);
        return;
    }
    // When the leaving person is the only one left in a hand, the hand is voided instead of being
    // played on by bots.
    if (inHand_) {
        ++profile.drops;
        abortHand(seat);
        emit humanDropped(profile.account);
    } else {
        broadcast(PlayerQuit(profile.account), seat);
    }
    vacate(seat);
    log(QStringLiteral("%1 left seat %2").arg(QString::fromLatin1(profile.account)).arg(seat));
    emit humanProfileChanged(profile);
    emit humanLeft(connection);
    // With no people left, every table timer stops before the table reports itself empty.
    if (humanCount() == 0) {
        actTimer_.stop();
        fillTimer_.stop();
        startTimer_.stop();
        firstHandTimer_.stop();
        readyTimer_.stop();
        emit becameEmpty(this);
        return;
    }
    scheduleFill();
}

// A player ran away: the others learn who is still there, and the hand is void.
void GameTable::abortHand(int leaverSeat)
{
    // The journal closes while inHand_ is still true, before the hand state is cleared.
    endJournal();
    inHand_ = false;
    actTimer_.stop();
    // The mask names every seat except the leaver's, and the leaver is not sent the notice.
    broadcast(Departure(wire::DepartureRunAway, 15 & ~FlagOf(leaverSeat)), leaverSeat);
    hand_.clear();
    for (int i = 0; i < 4; ++i) {
        Seat& s = seats_[i];
        // Bots are ready again, while people must continue.
        s.ready = s.bot;
        // The others have had their notice; like after a result, they continue or go.
        s.sawResult = s.occupied && !s.bot && i != leaverSeat;
    }
    // The remaining people now face the ready deadline, and letGoThoseNotReady frees the seat of
    // anyone who has not continued when it expires.
    readyTimer_.start(settings_.readyWaitMs);
    log(QStringLiteral("hand abandoned: seat %1 left").arg(leaverSeat));
    emit handVoided(summary_.handNumber, QStringLiteral("left"));
}

void GameTable::handlePacket(ClientConnection* connection, const wire::Packet& packet)
{
    const int seat = seatOf(connection);
    // Packets from a connection without a live seat, including one whose seat is held, are dropped
    // silently.
    if (seat < 0)
        return;
    switch (packet.CommandCode()) {
    case wire::CmdPlayOrPass: {
        const wire::PlayOrPass m = *wire::DecodePlayOrPass(packet);
        bool done = false;
        if (m.action == wire::ActionPass) {
            done = pass(seat);
        } else if (m.action == wire::ActionPlay) {
            // The count must be between 1 and PlayIdSlots before any ids are copied; a count
            // outside that range is refused without a move.
            if (m.count >= 1 && m.count <= wire::PlayIdSlots) {
                std::array<int, wire::PlayIdSlots> ids{};
                std::copy_n(m.ids.begin(), m.count, ids.begin());
                done = play(seat, {ids.data(), std::size_t(m.count)});
            }
        }
        if (!done)
            ignored(seat, QStringLiteral("refused play/pass (sub-type %1, %2 cards)")
                              .arg(m.action)
                              .arg(m.count));
        break;
    }
    case wire::CmdTableRequest: {
        const wire::TableRequest m = *wire::DecodeTableRequest(packet);
        if (m.IsLeave())
            removeHuman(connection);
        else if (m.IsContinue())
            onContinue(seat);
        else
            ignored(seat, QStringLiteral("command 16 without leave or continue"));
        break;
    }
    case wire::CmdChat:
        onChat(seat, *wire::DecodeChat(packet));
        break;
    case wire::CmdKeepAlive:
        break;
    default:
        ignored(seat, QStringLiteral("ignored command %1").arg(packet.CommandCode()));
        break;
    }
}

void GameTable::onContinue(int seat)
{
    Seat& s = seats_[seat];
    // A repeated continue, or one sent during a hand or after the game ended, changes nothing.
    if (inHand_ || over_ || s.ready)
        return;
    s.ready = true;
    broadcast(Ready(FlagOf(seat), s.profile.account));
    maybeStartHand();
}

// Public lines go to everyone, whispers to the sender and the target only. The sender is the
// seat the line came from, whatever the packet claims.
void GameTable::onChat(int seat, const wire::Chat& chat)
{
    // The occupancy snapshot lets the chat decide whether a whisper's target exists.
    std::array<bool, 4> occupied{};
    for (int i = 0; i < 4; ++i)
        occupied[std::size_t(i)] = seats_[i].occupied;
    const Seat& from = seats_[seat];
    const TableChat::Line line = chat_.receive(seat, from.profile.account, from.profile.nickname,
                                               chat, occupied, clock_.nowMs());
    using Fate = TableChat::Line::Fate;
    switch (line.fate) {
    case Fate::Muted:
        // A muted line goes back to its sender only, as the packet the chat built.
        MetricsRegistry::Global().add("tolvane_chat_lines_total", "muted");
        sendTo(seat, line.packet);
        return;
    case Fate::Dropped:
        MetricsRegistry::Global().add("tolvane_chat_lines_total", "dropped");
        // Only the first line of a dropped run is logged, so a flood costs one log line.
        if (line.firstDropped)
            log(QStringLiteral("seat %1: chat too fast, dropping lines").arg(seat));
        return;
    case Fate::NoTarget:
        MetricsRegistry::Global().add("tolvane_chat_lines_total", "relayed");
        ignored(seat, QStringLiteral("whisper to no one (%1)").arg(chat.target));
        return;
    case Fate::Public:
        MetricsRegistry::Global().add("tolvane_chat_lines_total", "relayed");
        broadcast(line.packet);
        return;
    case Fate::Whisper:
        MetricsRegistry::Global().add("tolvane_chat_lines_total", "relayed");
        sendTo(seat, line.packet);
        // A whisper to oneself is sent once.
        if (line.target != seat)
            sendTo(line.target, line.packet);
        return;
    }
}

void GameTable::maybeStartHand()
{
    if (inHand_ || over_)
        return;
    for (const Seat& s : seats_) {
        // A hand starts only with all four seats taken.
        if (!s.occupied)
            return;
    }
    for (const Seat& s : seats_) {
        if (!s.ready) {
            // The client tells newcomers at a full table "游戏将在15秒内开始": the hand
            // starts then even if a newcomer has not pressed 开始. Those who have seen a hand
            // result here have the ready deadline instead.
            if (!s.sawResult && !firstHandTimer_.isActive())
                firstHandTimer_.start(settings_.firstHandWaitMs);
            return;
        }
    }
    firstHandTimer_.stop();
    readyTimer_.stop();
    // The start is deferred through a zero-length timer, so startHand runs later from the event
    // loop rather than inside the caller, and repeated calls schedule it once.
    if (!startTimer_.isActive())
        startTimer_.start(0);
}

void GameTable::startFirstHandAnyway()
{
    if (inHand_ || over_)
        return;
    for (int seat = 0; seat < 4; ++seat) {
        Seat& s = seats_[seat];
        // Only newcomers who have not seen a result are marked ready; people under the ready
        // deadline still hold the start.
        if (s.occupied && !s.ready && !s.sawResult) {
            s.ready = true;
            broadcast(Ready(FlagOf(seat), s.profile.account));
        }
    }
    maybeStartHand();
}

// A person who had a hand result and has not continued in time is let go between hands, as
// if they had left, and a bot takes the seat so the others can play on.
void GameTable::letGoThoseNotReady()
{
    if (inHand_ || over_)
        return;
    for (int seat = 0; seat < 4; ++seat) {
        Seat& s = seats_[seat];
        // A lost connection's seat waits out its own grace period.
        if (!s.occupied || s.bot || s.ready || !s.sawResult || heldSeat(seat))
            continue;
        ClientConnection* c = s.connection;
        const PlayerProfile profile = s.profile;
        // The connection is detached before the broadcast, so the person who is let go is not sent
        // their own quit.
        s.connection = nullptr;
        broadcast(PlayerQuit(profile.account), seat);
        vacate(seat);
        log(QStringLiteral("%1 did not continue in time, seat %2 goes to a bot")
                .arg(QString::fromLatin1(profile.account))
                .arg(seat));
        emit humanProfileChanged(profile);
        emit humanLeft(c);
        // A bot takes the seat only while people remain, so an all-bot table never forms.
        if (humanCount() > 0)
            seatBot(seat);
    }
    if (humanCount() == 0) {
        fillTimer_.stop();
        startTimer_.stop();
        firstHandTimer_.stop();
        emit becameEmpty(this);
        return;
    }
    maybeStartHand();
}

void GameTable::startHand()
{
    if (inHand_ || over_ || closing_)
        return;
    // The pending stake is taken before the ready check, so it applies from now on even if this
    // call deals nothing.
    if (nextStake_)
        settings_.stake = *std::exchange(nextStake_, std::nullopt);
    for (const Seat& s : seats_) {
        if (!s.occupied || !s.ready)
            return;
    }
    inHand_ = true;
    // The lead rotates with each hand, for example after five hands rotation is 1. The first two
    // seats from the lead get 14 cards and the others 13, making 14+14+13+13 = 54.
    const int rotation = handsPlayed_ % 4;
    const std::vector<int> ids = CardDeck::Shuffled(random_);
    summary_ = HandSummary{};
    summary_.handNumber = handsPlayed_ + 1;
    size_t next = 0;
    for (int k = 0; k < 4; ++k) {
        const int seat = (rotation + k) % 4;
        const int count = k < 2 ? 14 : 13;
        Seat& s = seats_[seat];
        for (int c = 0; c < count; ++c)
            summary_.dealt[seat].push_back(CardDeck::WordOf(ids[next++]));
        s.ready = false;
        s.sawResult = false;
        summary_.coinsBefore[seat] = s.profile.coins;
    }
    hand_.deal(summary_.dealt, rotation);
    handId_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (journal_) {
        JournaledHand j;
        j.table = id_;
        j.handNumber = summary_.handNumber;
        j.handId = handId_;
        j.stake = settings_.stake;
        j.leader = rotation;
        for (int seat = 0; seat < 4; ++seat) {
            JournaledHand::Seat& js = j.seats[std::size_t(seat)];
            const Seat& s = seats_[seat];
            js.profile = s.profile;
            js.dealt = summary_.dealt[seat];
            js.standIn = s.standIn;
            js.held = heldSeat(seat);
            // The token recorded is the held seat's roster token, otherwise the live connection's,
            // otherwise 0; only people have a roster entry.
            if (const SeatRoster::Entry* e = rosterEntry(seat))
                js.token = e->state == SeatRoster::State::Held ? e->token
                           : s.connection                      ? s.connection->token()
                                                               : 0;
        }
        journal_->begin(id_, JournaledHand::Start(j, clock_.wallMs()));
    }
    std::array<int, 4> counts{};
    for (int seat = 0; seat < 4; ++seat)
        counts[std::size_t(seat)] = int(hand_.hand(seat).size());
    view_.dealt(counts);
    for (int seat = 0; seat < 4; ++seat)
        sendTo(seat, handStartPacket(seat));
    log(QStringLiteral("hand %1 dealt, seat %2 leads").arg(summary_.handNumber).arg(rotation));
    // The opening move goes out before armActor, so the first actor's time starts after everyone
    // has seen it.
    sendTurn(hand_.opening());
    armActor();
}

wire::Packet GameTable::handStartPacket(int seat) const
{
    const std::vector<rules::CardWord>& hand = hand_.hand(seat);
    wire::HandStart m;
    m.seatFlag = std::uint8_t(FlagOf(seat));
    // At most 14 cards fit, which is the largest deal.
    m.count = std::uint8_t(std::min<std::size_t>(hand.size(), 14));
    std::copy_n(hand.begin(), m.count, m.cards.begin());
    for (int k = 0; k < 3; ++k) {
        // The other three seats are listed in seat order after this one, wrapping round.
        const int other = (seat + 1 + k) % 4;
        m.otherFlags[k] = std::uint8_t(FlagOf(other));
        m.otherCounts[k] = std::uint8_t(hand_.hand(other).size());
    }
    return wire::EncodeHandStart(m);
}

void GameTable::journal(const QByteArray& record)
{
    // Records are written only during a hand and only with a journal set.
    if (journal_ && inHand_)
        journal_->append(id_, record);
}

void GameTable::endJournal()
{
    if (journal_)
        journal_->end(id_);
}

void GameTable::sendTurn(const HandPlay::Move& move)
{
    broadcast(turnPacket(move));
    TurnLatency::TurnSent();
}

wire::Packet GameTable::turnPacket(const HandPlay::Move& move) const
{
    wire::Turn m;
    m.actorFlag = std::uint8_t(FlagOf(move.actor));
    // No next seat (a negative index) is sent as flag 0, and a move without cards carries play
    // type 0.
    m.nextFlag = std::uint8_t(move.next >= 0 ? FlagOf(move.next) : 0);
    m.subType = std::uint8_t(move.subType);
    m.count = std::uint8_t(move.count);
    std::copy_n(move.cards.begin(), m.count, m.cards.begin());
    m.playType = std::uint8_t(m.count > 0 ? move.playType : 0);
    m.trickPoints = std::uint8_t(move.trickPoints);
    m.totalPoints = std::uint8_t(move.totalPoints);
    m.totalFlag = std::uint8_t(FlagOf(move.totalSeat));
    return wire::EncodeTurn(m);
}

void GameTable::armActor(int leftMs)
{
    actTimer_.stop();
    if (!inHand_ || hand_.actor() < 0)
        return;
    // Bots wait botDelayMs. People get the turn time plus grace, for example 15 s and 2000 ms give
    // 17000 ms.
    const int whole = seats_[hand_.actor()].bot ? settings_.botDelayMs
                                                : settings_.turnSeconds * 1000 + settings_.graceMs;
    // A negative leftMs means the whole wait; a given value can shorten the wait but never
    // lengthen it.
    actTimer_.start(leftMs < 0 ? whole : std::min(leftMs, whole));
}

// A bot's move, or the answer for a human who let the turn run out: lead the lowest card
// (the last one in hand order) or pass.
void GameTable::onActTimer()
{
    if (!inHand_ || hand_.actor() < 0)
        return;
    const int seat = hand_.actor();
    const std::vector<rules::CardWord>& held = hand_.hand(seat);
    if (seats_[seat].bot) {
        const Bot::Choice choice = Bot::Decide(held, hand_.mustLead(), hand_.lastType(),
                                               hand_.lastCards(), hand_.trickPoints());
        // A bot's illegal choice falls through to the same fallback as a timed-out person.
        if (choice.pass ? pass(seat) : play(seat, choice.cardIds))
            return;
        log(QStringLiteral("bot at seat %1 chose an illegal move; answering for it").arg(seat));
    } else {
        log(QStringLiteral("seat %1 ran out of time").arg(seat));
    }
    if (hand_.mustLead()) {
        std::vector<rules::CardWord> sorted = held;
        rules::SortHand(sorted.data(), static_cast<int>(sorted.size()));
        // After SortHand the last card is taken as the lowest, and its id is played alone.
        const int lowest = sorted.empty() ? -1 : CardDeck::IdOf(sorted.back());
        if (lowest >= 0 && play(seat, {&lowest, 1}))
            return;
        // Rules that refuse even a single card: play the first card as dealt.
        const int first = held.empty() ? -1 : CardDeck::IdOf(held.front());
        if (first >= 0 && play(seat, {&first, 1}))
            return;
        log(QStringLiteral("seat %1: no card could be led").arg(seat));
        return;
    }
    // When not leading, the fallback is always a pass.
    pass(seat);
}

bool GameTable::play(int seat, std::span<const int> cardIds)
{
    // Outside a hand every play is refused; otherwise hand_ judges legality and builds the move.
    const std::optional<HandPlay::Move> move = inHand_ ? hand_.play(seat, cardIds) : std::nullopt;
    if (!move)
        return false;
    for (const rules::CardWord w : move->played())
        summary_.playedIds.push_back(CardDeck::IdOf(w));
    journal(JournaledHand::Played(seat, cardIds, clock_.wallMs()));
    sendTurn(*move);
    // The last play ends the hand; any other hands the turn on and restarts the timer.
    if (move->handOver())
        finishHand();
    else
        armActor();
    return true;
}

bool GameTable::pass(int seat)
{
    const std::optional<HandPlay::Move> move = inHand_ ? hand_.pass(seat) : std::nullopt;
    if (!move)
        return false;
    journal(JournaledHand::Passed(seat, clock_.wallMs()));
    sendTurn(*move);
    armActor();
    return true;
}

// Scored, kept, announced, then the seats are made ready for the next hand.
void GameTable::finishHand()
{
    // inHand_ is cleared before scoring, so nothing after this point writes to the journal.
    inHand_ = false;
    actTimer_.stop();
    ++handsPlayed_;

    const FinishedHand hand = finishedHand();
    ScoredHand scored = ScoreHand(hand);
    // Kept first, announced after: a result the players saw is never lost.
    if (keeper_ && !keeper_(scored.profiles, scored.outcomes)) {
        voidHand();
        return;
    }
    endJournal();
    announceResults(hand, scored);
    for (int seat = 0; seat < 4; ++seat) {
        if (seats_[seat].standIn) {
            broadcast(PlayerQuit(seats_[seat].profile.account), seat);
            seatBot(seat);
        }
    }
    // Both checks can end the table, and refreshSeats runs only if neither does.
    if (endGameIfDue() || !sendAwayShortOfCoins())
        return;
    refreshSeats();
}

FinishedHand GameTable::finishedHand() const
{
    FinishedHand hand;
    hand.stake = settings_.stake;
    for (int i = 0; i < 4; ++i) {
        const Seat& s = seats_[i];
        hand.trickPoints[i] = hand_.points(i);
        hand.remaining[i] = hand_.hand(i);
        // A seat that never went out counts as finishing fourth.
        hand.finishOrder[i] = hand_.finishOrder(i) > 0 ? hand_.finishOrder(i) : 4;
        hand.profiles[i] = s.profile;
        hand.ranAway[i] = s.ranAway;
    }
    return hand;
}

void GameTable::announceResults(const FinishedHand& hand, const ScoredHand& scored)
{
    summary_.remaining = hand.remaining;
    summary_.trickPoints = hand.trickPoints;
    summary_.outcomes = scored.outcomes;
    for (int i = 0; i < 4; ++i) {
        // Seats take the scored profiles, so coins and counts shown from here on include this
        // hand.
        seats_[i].profile = scored.profiles[i];
        summary_.coinsAfter[i] = scored.profiles[i].coins;
        view_.seatChanged(i, PlayerInfo(0, FlagOf(i), seats_[i].profile, false));
    }
    for (const wire::Packet& p : ResultPackets(hand, scored))
        broadcast(p);
    std::array<QByteArray, 4> names;
    for (int i = 0; i < 4; ++i)
        names[i] = seats_[i].profile.account;
    log(QStringLiteral("hand %1 over: %2")
            .arg(summary_.handNumber)
            .arg(HandLine(names, scored.outcomes)));
    hand_.clear();
    // People who saw this result fall under the ready deadline instead of the first-hand wait.
    for (Seat& s : seats_)
        s.sawResult = s.occupied && !s.bot;
    emit handFinished(summary_);
    for (const Seat& s : seats_) {
        if (s.occupied && !s.bot)
            emit humanProfileChanged(s.profile);
    }
}

// The results could not be kept: nobody's standing changes and the table ends.
void GameTable::voidHand()
{
    endJournal();
    hand_.clear();
    // Setting over_ blocks seating and any further hand; seat profiles were never replaced, so
    // standings stay as before the hand.
    over_ = true;
    log(QStringLiteral("hand %1 void: its results could not be kept").arg(summary_.handNumber));
    broadcast(wire::EncodeGameOverNotice(
        {QStringLiteral("服务器无法保存本局成绩，本局作废，游戏结束！")}));
    emit handVoided(summary_.handNumber, QStringLiteral("store"));
}

void GameTable::stopHand(const QString& reason)
{
    // closing_ is set even between hands, so startHand never deals again; no notice goes to the
    // players here.
    closing_ = true;
    if (!inHand_)
        return;
    inHand_ = false;
    over_ = true;
    actTimer_.stop();
    endJournal();
    log(QStringLiteral("hand %1 void: %2").arg(summary_.handNumber).arg(reason));
    emit handVoided(summary_.handNumber, reason);
    hand_.clear();
}

void GameTable::endWith(const QString& text)
{
    closing_ = true;
    over_ = true;
    broadcast(wire::EncodeGameOverNotice({text}));
}

void GameTable::sendSystemLine(const QString& text)
{
    wire::Chat line;
    line.text = text;
    broadcast(wire::EncodeChat(line));
}

void GameTable::reconfigure(int chatBurst, std::uint32_t stake)
{
    settings_.chatBurst = chatBurst;
    chat_.setBurst(chatBurst);
    // A new stake waits for the next startHand, so the hand in play keeps its stake.
    if (stake != settings_.stake)
        nextStake_ = stake;
}

// True when the server ends its games after this many hands and this was the last.
bool GameTable::endGameIfDue()
{
    // A value of 0 or less disables the limit; with 8, the game ends after the eighth hand.
    if (settings_.gameOverAfterHands <= 0 || handsPlayed_ < settings_.gameOverAfterHands)
        return false;
    over_ = true;
    broadcast(wire::EncodeGameOverNotice({settings_.gameOverText}));
    log(QStringLiteral("game over after %1 hands").arg(handsPlayed_));
    return true;
}

// People who cannot cover the largest loss any more are sent away; false when no human is left.
bool GameTable::sendAwayShortOfCoins()
{
    const std::int64_t minimum = minimumCoins();
    int enough = 0;
    std::vector<int> shortHumans;
    for (int i = 0; i < 4; ++i) {
        const Seat& s = seats_[i];
        // Empty seats, bots and people with enough coins form the mask in the notice.
        if (!s.occupied || s.bot || s.profile.coins >= minimum)
            enough |= FlagOf(i);
        else
            shortHumans.push_back(i);
    }
    if (shortHumans.empty())
        return true;
    // Every client at the table closes on this notice, so the table ends for all of them.
    broadcast(Departure(wire::DepartureCoinShortage, enough));
    for (const int i : shortHumans) {
        ClientConnection* c = seats_[i].connection;
        const PlayerProfile profile = seats_[i].profile;
        const bool dropped = heldSeat(i);
        seats_[i].connection = nullptr;
        vacate(i);
        log(QStringLiteral("%1 lacks coins").arg(QString::fromLatin1(profile.account)));
        emit humanLeft(c);
        // A held seat that is sent away also releases its held account to whoever waits on it.
        if (dropped)
            emit droppedSeatReleased(profile.account);
    }
    if (humanCount() > 0)
        return true;
    emit becameEmpty(this);
    return false;
}

// Bots short of coins make room for fresh ones, the others are ready at once; people have until
// the ready deadline to continue.
void GameTable::refreshSeats()
{
    const std::int64_t minimum = minimumCoins();
    for (int i = 0; i < 4; ++i) {
        Seat& s = seats_[i];
        if (!s.occupied || !s.bot)
            continue;
        // A bot below the minimum is replaced by a fresh profile from seatBot, and the others are
        // marked ready and announced.
        if (s.profile.coins < minimum) {
            broadcast(PlayerQuit(s.profile.account), i);
            vacate(i);
            seatBot(i);
        } else {
            s.ready = true;
            broadcast(Ready(FlagOf(i), s.profile.account));
        }
    }
    // The ready deadline starts after every hand that reaches this point, even when no person
    // remains unready.
    readyTimer_.start(settings_.readyWaitMs);
    scheduleFill();
    maybeStartHand();
}

bool GameTable::resume(const JournaledHand& j, const QByteArray& records, QString* why)
{
    // The whole hand replays before anything here changes.
    HandPlay replay;
    std::array<std::vector<rules::CardWord>, 4> dealt;
    QSet<int> deck;
    for (int seat = 0; seat < 4; ++seat) {
        dealt[seat] = j.seats[std::size_t(seat)].dealt;
        for (const rules::CardWord w : dealt[seat])
            deck.insert(CardDeck::IdOf(w));
    }
    const auto fail = [why](const QString& what) {
        *why = what;
        return false;
    };
    // The deal must cover 54 distinct card ids, and the hand number must be positive.
    if (deck.size() != CardDeck::CardCount || j.handNumber <= 0)
        return fail(QStringLiteral("the deal is not one deck"));
    replay.deal(dealt, j.leader);
    // moves starts with the opening, so the journal's k-th move lands at index k, and the failure
    // text numbers moves from 1.
    std::vector<HandPlay::Move> moves{replay.opening()};
    std::vector<int> playedIds;
    for (const JournaledHand::Move& m : j.moves) {
        // A move journaled after the hand is over fails like any move that does not replay.
        const std::optional<HandPlay::Move> move = replay.over() ? std::nullopt
                                                   : m.pass      ? replay.pass(m.seat)
                                                                 : replay.play(m.seat, m.ids);
        if (!move)
            return fail(QStringLiteral("move %1 does not replay").arg(moves.size()));
        for (const rules::CardWord w : move->played())
            playedIds.push_back(CardDeck::IdOf(w));
        moves.push_back(*move);
    }
    for (const JournaledHand::Seat& js : j.seats) {
        if (!js.profile.bot && !js.standIn &&
            roster_->stateOf(js.profile.account) != SeatRoster::State::Empty)
            return fail(
                QStringLiteral("%1 sits elsewhere").arg(QString::fromLatin1(js.profile.account)));
    }

    // From here the table takes the replayed state; every check above has already passed.
    handsPlayed_ = j.handNumber - 1;
    settings_.stake = j.stake;
    handId_ = j.handId;
    summary_ = HandSummary{};
    summary_.handNumber = j.handNumber;
    summary_.dealt = dealt;
    summary_.playedIds = playedIds;
    hand_ = replay;
    inHand_ = true;
    std::array<int, 4> counts{};
    for (int seat = 0; seat < 4; ++seat) {
        const JournaledHand::Seat& js = j.seats[std::size_t(seat)];
        Seat& s = seats_[seat];
        s = Seat{};
        s.occupied = true;
        s.profile = js.profile;
        s.standIn = js.standIn;
        s.bot = js.profile.bot || js.standIn;
        s.sawResult = true; // back from a hand: continues or goes like after a result
        summary_.coinsBefore[seat] = s.profile.coins;
        counts[std::size_t(seat)] = int(dealt[seat].size());
        view_.seatTaken(seat, PlayerInfo(0, FlagOf(seat), s.profile, false));
    }
    // The public stream as it was: the deal, then every turn.
    view_.dealt(counts);
    for (const HandPlay::Move& m : moves)
        view_.shared(turnPacket(m));
    if (journal_)
        journal_->begin(id_, records);
    // Every person's seat is held for the reconnect of the connection the crash cut, with what
    // a seat held before the crash had not been told.
    for (int seat = 0; seat < 4; ++seat) {
        const JournaledHand::Seat& js = j.seats[std::size_t(seat)];
        if (seats_[seat].bot)
            continue;
        chat_.seatTaken(seat);
        roster_->seat(js.profile.account, this, seat);
        roster_->hold(js.profile.account, js.token);
        dropTimers_[seat].start(settings_.reconnectGraceMs);
        if (js.held) {
            std::vector<wire::Packet> missed;
            // A seen value below 0 means the seat missed the deal. A fresh deal is swapped into
            // hand_ only to build the hand-start packet, then swapped back.
            if (js.seen < 0) {
                // A deal to a replay of this hand: the hand as it was dealt.
                HandPlay atDeal;
                atDeal.deal(dealt, j.leader);
                std::swap(hand_, atDeal);
                missed.push_back(handStartPacket(seat));
                std::swap(hand_, atDeal);
            }
            // Turns after the last one seen are kept, for example seen = 2 keeps moves 3 onward;
            // values below -1 count as -1.
            for (std::size_t k = std::size_t(std::max(js.seen, -1) + 1); k < moves.size(); ++k)
                missed.push_back(turnPacket(moves[k]));
            for (const wire::Packet& p : missed)
                roster_->keep(js.profile.account, p, settings_.maxMissedPackets);
        } else {
            // A seat not held before the crash is held now, and because inHand_ is set this record
            // reaches the journal.
            journal(JournaledHand::Held(seat, clock_.wallMs()));
        }
    }
    log(QStringLiteral("hand %1 resumed after %2 moves").arg(j.handNumber).arg(j.moves.size()));
    // A journal that already ends the hand is scored at once.
    if (hand_.over()) {
        finishHand();
        return true;
    }
    // The actor gets the turn time left when the last record was written, for example 17000 − 5000
    // = 12000 ms, clamped to at least 0.
    armActor(int(std::clamp<qint64>(settings_.turnSeconds * 1000 + settings_.graceMs -
                                        (j.lastRecordMs - j.turnStartedMs),
                                    0, std::numeric_limits<int>::max())));
    return true;
}

GameTable::SeatKinds GameTable::seatKinds() const
{
    SeatKinds kinds;
    for (int seat = 0; seat < 4; ++seat) {
        if (!occupied(seat))
            continue;
        if (profileOf(seat).bot)
            ++kinds.bot;
        else if (held(seat))
            ++kinds.held;
        else
            ++kinds.person;
    }
    return kinds;
}

} // namespace tolvane::server::table
