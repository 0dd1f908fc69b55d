/*
 * Runs one four-seat table: humans and bots are seated, hands are dealt, and plays and passes are
 * checked against the rules and turned into Turn and HandResult packets. Most steps are driven by
 * five single-shot timers: bot fill, first-hand wait, start, turn, and ready deadline. Each of
 * these rechecks inHand_ and over_ before acting, so a late timeout does nothing. Seats are a
 * fixed array of four; vacate() resets one to an empty Seat, and sendTo() only reaches a human
 * whose connection is still set. Changes leave through signals (packetToSeat, humanProfileChanged,
 * humanLeft, handFinished, becameEmpty) for the owner to store or clean up.
 */
#include "server/GameTable.h"

#include "server/Bot.h"
#include "server/CardDeck.h"
#include "server/ClientConnection.h"
#include "server/MonotonicClock.h"
#include "server/PacketBuilders.h"
#include "server/ServerLog.h"

#include <algorithm>

using namespace PacketBuilders;

GameTable::GameTable(int id, const Settings& settings, quint64 seed, QObject* parent)
    : QObject(parent), id_(id), settings_(settings), random_(seed)
{
    // Single-shot, so each deadline fires once per start and must be re-armed by the code that
    // needs it again.
    for (QTimer* t : {&actTimer_, &fillTimer_, &startTimer_, &firstHandTimer_, &readyTimer_})
        t->setSingleShot(true);
    connect(&readyTimer_, &QTimer::timeout, this, &GameTable::letGoThoseNotReady);
    connect(&firstHandTimer_, &QTimer::timeout, this, &GameTable::startFirstHandAnyway);
    connect(&actTimer_, &QTimer::timeout, this, &GameTable::onActTimer);
    connect(&fillTimer_, &QTimer::timeout, this, &GameTable::fillEmptySeatsWithBots);
    connect(&startTimer_, &QTimer::timeout, this, &GameTable::startHand);
}

GameTable::~GameTable() = default;

void GameTable::log(const QString& text) const
{
    ServerLog::Write(QStringLiteral("table %1: %2").arg(id_).arg(text));
}

// What a person's packets got wrong is logged at a rate that person cannot raise.
void GameTable::ignored(int seat, const QString& text)
{
    const QString line = QStringLiteral("table %1 seat %2: %3").arg(id_).arg(seat).arg(text);
    // Going through the connection's own log lets that connection's throttle bound the lines; a
    // seat without a connection writes directly.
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

// Mirrors seatHuman(): an empty seat always counts, but a bot's seat counts only between hands,
// and a finished table has none.
bool GameTable::canSeatHuman() const
{
    if (over_)
        return false;
    for (const Seat& s : seats_) {
        if (!s.occupied || (s.bot && !inHand_))
            return true;
    }
    return false;
}

int GameTable::seatOf(const ClientConnection* connection) const
{
    for (int i = 0; i < 4; ++i) {
        if (seats_[i].occupied && !seats_[i].bot && seats_[i].connection == connection)
            return i;
    }
    return -1;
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

void GameTable::sendTo(int seat, const Packet& packet)
{
    // The signal fires for bots and empty seats too; only a human with a live connection gets the
    // packet itself.
    emit packetToSeat(seat, packet);
    Seat& s = seats_[seat];
    if (s.occupied && !s.bot && s.connection)
        s.connection->send(packet);
}

void GameTable::broadcast(const Packet& packet, int exceptSeat)
{
    for (int i = 0; i < 4; ++i) {
        if (i != exceptSeat && seats_[i].occupied)
            sendTo(i, packet);
    }
}

// Tells every other seat who sits at `seat`.
void GameTable::introduceSeat(int seat, int exceptSeat)
{
    const Seat& who = seats_[seat];
    for (int i = 0; i < 4; ++i) {
        if (i == seat || i == exceptSeat || !seats_[i].occupied)
            continue;
        // Each receiver gets the packet with its own flag first and the introduced seat's flag
        // second.
        sendTo(i, PlayerInfo(FlagOf(i), FlagOf(seat), who.profile, who.ready));
    }
}

int GameTable::seatHuman(ClientConnection* connection, const PlayerProfile& profile)
{
    if (over_)
        return -1;
    int seat = -1;
    // Prefers the lowest empty seat. Only when the table is full and between hands does the first
    // bot found give up its seat, after the others are told it quit.
    for (int i = 0; i < 4 && seat < 0; ++i) {
        if (!seats_[i].occupied)
            seat = i;
    }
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
    // Resetting the whole Seat clears hand, points and ready flags left by a previous occupant.
    // The chat bucket is created fresh for this person.
    s = Seat{};
    s.occupied = true;
    s.bot = false;
    s.connection = connection;
    s.profile = profile;
    s.chat.emplace(ChatIntervalMs, settings_.chatBurst);
    log(QStringLiteral("%1 takes seat %2").arg(QString::fromLatin1(profile.account)).arg(seat));

    // The newcomer first learns its own seat, then everyone else's.
    sendTo(seat, PlayerInfo(FlagOf(seat), FlagOf(seat), s.profile, s.ready));
    for (int i = 0; i < 4; ++i) {
        if (i != seat && seats_[i].occupied)
            sendTo(seat, PlayerInfo(FlagOf(seat), FlagOf(i), seats_[i].profile, seats_[i].ready));
    }
    // Newcomer excluded implicitly because introduceSeat skips seat itself; the others learn of it
    // after it has learned of them.
    introduceSeat(seat);
    scheduleFill();
    return seat;
}

void GameTable::seatBot(int seat)
{
    QSet<QByteArray> taken = accounts();
    Seat& s = seats_[seat];
    s = Seat{};
    s.occupied = true;
    s.bot = true;
    s.ready = true;
    s.profile = Bot::MakeProfile(random_, taken, minimumCoins());
    log(QStringLiteral("bot %1 takes seat %2")
            .arg(QString::fromLatin1(s.profile.account))
            .arg(seat));
    introduceSeat(seat);
}

void GameTable::vacate(int seat)
{
    seats_[seat] = Seat{};
}

// With no human there is nothing to wait for. A full table goes straight to the start check.
// Otherwise the fill timer is started only if idle, so later arrivals do not push back a wait
// already running.
void GameTable::scheduleFill()
{
    if (humanCount() == 0 || over_)
        return;
    bool empty = false;
    for (const Seat& s : seats_)
        empty = empty || !s.occupied;
    if (!empty) {
        maybeStartHand();
        return;
    }
    if (!fillTimer_.isActive())
        fillTimer_.start(settings_.botFillWaitMs);
}

void GameTable::fillEmptySeatsWithBots()
{
    // Bots are never added mid-hand; a full table then gets the start check.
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
    if (seat < 0)
        return;
    PlayerProfile profile = seats_[seat].profile;
    // Forget the connection first: nothing below may send to it again.
    seats_[seat].connection = nullptr;
    if (inHand_) {
        // Leaving mid-hand voids the hand and adds a drop to the reported profile; leaving between
        // hands is just a quit notice.
        ++profile.drops;
        abortHand(seat);
    } else {
        broadcast(PlayerQuit(profile.account), seat);
    }
    vacate(seat);
    log(QStringLiteral("%1 left seat %2").arg(QString::fromLatin1(profile.account)).arg(seat));
    emit humanProfileChanged(profile);
    emit humanLeft(connection);
    // The last human gone stops every timer, so no fill or hand follows, and the owner learns
    // through becameEmpty.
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
    inHand_ = false;
    actTimer_.stop();
    // The mask is 15 with the leaver's flag cleared, sent to everyone but the leaver.
    broadcast(Departure(DepartureRunAway, 15 & ~FlagOf(leaverSeat)), leaverSeat);
    for (int i = 0; i < 4; ++i) {
        Seat& s = seats_[i];
        s.hand.clear();
        // Bots are ready at once. The remaining humans are treated as having seen a result, so the
        // ready deadline started below applies to them rather than the first-hand wait.
        s.ready = s.bot;
        // The others have had their notice; like after a result, they continue or go.
        s.sawResult = s.occupied && !s.bot && i != leaverSeat;
    }
    readyTimer_.start(settings_.readyWaitMs);
    log(QStringLiteral("hand abandoned: seat %1 left").arg(leaverSeat));
}

void GameTable::handlePacket(ClientConnection* connection, const Packet& packet)
{
    const int seat = seatOf(connection);
    if (seat < 0)
        return;
    switch (packet.command()) {
    case CmdPlayOrPass: {
        bool done = false;
        // Byte 15 is the sub-type: 1 passes, 2 plays. For a play, byte 17 gives the card count (1
        // to 5) and the card ids follow from byte 20. A count outside that range is refused
        // without calling play().
        if (packet.get8(15) == 1) {
            done = pass(seat);
        } else if (packet.get8(15) == 2) {
            const int n = packet.get8(17);
            if (n >= 1 && n <= 5) {
                std::vector<int> ids;
                for (int i = 0; i < n; ++i)
                    ids.push_back(packet.get8(20 + i));
                done = play(seat, ids);
            }
        }
        if (!done)
            ignored(seat, QStringLiteral("refused play/pass (sub-type %1, %2 cards)")
                              .arg(packet.get8(15))
                              .arg(packet.get8(17)));
        break;
    }
    case CmdDeparture:
        // Byte 14 set to 1 means leave and wins over byte 15's continue.
        if (packet.get8(14) == 1)
            removeHuman(connection);
        else if (packet.get8(15) == 1)
            onContinue(seat);
        else
            ignored(seat, QStringLiteral("command 16 without leave or continue"));
        break;
    case CmdChat:
        onChat(seat, packet);
        break;
    case CmdKeepAlive:
        break;
    default:
        ignored(seat, QStringLiteral("ignored command %1").arg(packet.command()));
        break;
    }
}

void GameTable::onContinue(int seat)
{
    Seat& s = seats_[seat];
    // Continuing is only taken between hands and once; a repeat does not broadcast Ready again.
    if (inHand_ || over_ || s.ready)
        return;
    s.ready = true;
    broadcast(Ready(FlagOf(seat), s.profile.account));
    maybeStartHand();
}

// Public lines go to everyone, whispers to the sender and the target only. The sender is the
// seat the line came from, whatever the packet claims.
void GameTable::onChat(int seat, const Packet& packet)
{
    Seat& from = seats_[seat];
    // Lines beyond the seat's chat bucket are dropped. Only the first refusal in a row is logged,
    // so a flood writes one line.
    if (from.chat && !from.chat->take(MonotonicNowMs())) {
        if (from.chat->refusedInARow() == 1)
            log(QStringLiteral("seat %1: chat too fast, dropping lines").arg(seat));
        return;
    }
    const int target = packet.get8(11);
    const QByteArray text = packet.rawText(16, 200);
    // The sender flag comes from the seat, not the packet. Byte 9 is narrowed to 0 or 1, and the
    // text is taken raw from offset 16, at most 200 bytes.
    const Packet line = ChatMessage(FlagOf(seat), packet.get8(9) == 1 ? 1 : 0, target,
                                    packet.get8(13), packet.get8(15), text);
    if (target == 0) {
        broadcast(line);
        return;
    }
    // The whisper target is one flag value: 1, 2, 4 or 8 map to seats 0 to 3, and anything else,
    // such as 3, is refused.
    const int targetSeat = target == 1   ? 0
                           : target == 2 ? 1
                           : target == 4 ? 2
                           : target == 8 ? 3
                                         : -1;
    if (targetSeat < 0 || !seats_[targetSeat].occupied) {
        ignored(seat, QStringLiteral("whisper to no one (%1)").arg(target));
        return;
    }
    // The sender gets its own whisper back; whispering to oneself sends it once.
    sendTo(seat, line);
    if (targetSeat != seat)
        sendTo(targetSeat, line);
}

void GameTable::maybeStartHand()
{
    if (inHand_ || over_)
        return;
    for (const Seat& s : seats_) {
        if (!s.occupied)
            return;
    }
    for (const Seat& s : seats_) {
        // Any seat not ready stops the start. A seat that has not yet seen a result here starts
        // the first-hand timer, only if it is idle.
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
    // A zero-delay timer defers startHand() to the event loop, so the caller finishes first. The
    // isActive check keeps repeated calls from rescheduling it.
    if (!startTimer_.isActive())
        startTimer_.start(0);
}

void GameTable::startFirstHandAnyway()
{
    if (inHand_ || over_)
        return;
    for (int seat = 0; seat < 4; ++seat) {
        Seat& s = seats_[seat];
        // Only newcomers who never saw a result are marked ready; those past a hand stay under the
        // ready deadline.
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
        // Only humans who saw a result and have not continued are let go; newcomers are left to
        // the first-hand wait.
        if (!s.occupied || s.bot || s.ready || !s.sawResult)
            continue;
        ClientConnection* c = s.connection;
        const PlayerProfile profile = s.profile;
        s.connection = nullptr;
        broadcast(PlayerQuit(profile.account), seat);
        vacate(seat);
        log(QStringLiteral("%1 did not continue in time, seat %2 goes to a bot")
                .arg(QString::fromLatin1(profile.account))
                .arg(seat));
        emit humanProfileChanged(profile);
        emit humanLeft(c);
        // The seat goes to a bot only while a human remains; otherwise it stays empty for the
        // empty-table handling below.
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
    if (inHand_ || over_)
        return;
    // Rechecked because the zero-delay start can fire after someone left or became unready.
    for (const Seat& s : seats_) {
        if (!s.occupied || !s.ready)
            return;
    }
    inHand_ = true;
    // The dealer rotation moves one seat per hand. For hand 6, handsPlayed_ is 5 and rotation is
    // 1: seats 1 and 2 get 14 cards, seats 3 and 0 get 13 (54 in all), and seat 1 leads.
    const int rotation = handsPlayed_ % 4;
    const std::vector<int> ids = CardDeck::Shuffled(random_);
    summary_ = HandSummary{};
    summary_.handNumber = handsPlayed_ + 1;
    size_t next = 0;
    for (int k = 0; k < 4; ++k) {
        const int seat = (rotation + k) % 4;
        const int count = k < 2 ? 14 : 13;
        Seat& s = seats_[seat];
        s.hand.clear();
        for (int c = 0; c < count; ++c)
            s.hand.push_back(CardDeck::WordOf(ids[next++]));
        s.points = 0;
        s.finishOrder = 0;
        s.ready = false;
        s.sawResult = false;
        summary_.dealt[seat] = s.hand;
        summary_.coinsBefore[seat] = s.profile.coins;
    }
    for (int seat = 0; seat < 4; ++seat) {
        std::array<int, 3> flags{};
        std::array<int, 3> counts{};
        for (int k = 0; k < 3; ++k) {
            // Each seat hears of the other three in seat order after it; seat 2 gets seats 3, 0
            // and 1.
            const int other = (seat + 1 + k) % 4;
            flags[k] = FlagOf(other);
            counts[k] = static_cast<int>(seats_[other].hand.size());
        }
        sendTo(seat, HandStart(FlagOf(seat), seats_[seat].hand, flags, counts));
    }
    lastCards_.clear();
    lastType_ = 0;
    lastSeat_ = -1;
    trickPoints_ = 0;
    passed_.fill(false);
    finishOrder_.clear();
    // The seat given the first 14 cards leads a new trick and must lead.
    actor_ = rotation;
    mustLead_ = true;
    log(QStringLiteral("hand %1 dealt, seat %2 leads").arg(summary_.handNumber).arg(actor_));
    sendTurn(TurnNewTrick, actor_, actor_, {}, 0, actor_);
    armActor();
}

void GameTable::sendTurn(int subType, int actorSeat, int nextSeat,
                         const std::vector<rules::CardWord>& cards, int playType, int totalSeat)
{
    TurnFields f;
    f.actorFlag = FlagOf(actorSeat);
    // A nextSeat of -1 (no one left with cards) is sent as flag 0.
    f.nextFlag = nextSeat >= 0 ? FlagOf(nextSeat) : 0;
    f.subType = subType;
    f.cards = cards;
    f.playType = playType;
    f.trickPoints = trickPoints_;
    // The total shown is that of totalSeat, the player or trick winner the turn reports on.
    f.totalPoints = seats_[totalSeat].points;
    f.totalFlag = FlagOf(totalSeat);
    broadcast(Turn(f));
}

void GameTable::armActor()
{
    // The previous deadline is always cancelled. A bot waits botDelayMs; a human gets turnSeconds
    // plus graceMs, for example 20 s and 2000 ms give 22000 ms.
    actTimer_.stop();
    if (!inHand_ || actor_ < 0)
        return;
    if (seats_[actor_].bot)
        actTimer_.start(settings_.botDelayMs);
    else
        actTimer_.start(settings_.turnSeconds * 1000 + settings_.graceMs);
}

// A bot's move, or the answer for a human who let the turn run out: lead the lowest card
// (the last one in hand order) or pass.
void GameTable::onActTimer()
{
    if (!inHand_ || actor_ < 0)
        return;
    const int seat = actor_;
    Seat& s = seats_[seat];
    if (s.bot) {
        const Bot::Choice choice =
            Bot::Decide(s.hand, mustLead_, lastType_, lastCards_, trickPoints_);
        // A legal bot move ends here; an illegal one falls through to the same fallback as a human
        // who timed out.
        if (choice.pass ? pass(seat) : play(seat, choice.cardIds))
            return;
        log(QStringLiteral("bot at seat %1 chose an illegal move; answering for it").arg(seat));
    } else {
        log(QStringLiteral("seat %1 ran out of time").arg(seat));
    }
    // Leading cannot be a pass, so a card must be played. When not leading, the fallback is always
    // a pass.
    if (mustLead_) {
        std::vector<rules::CardWord> sorted = s.hand;
        rules::SortHand(sorted.data(), static_cast<int>(sorted.size()));
        if (!sorted.empty() && play(seat, {CardDeck::IdOf(sorted.back())}))
            return;
        // Rules that refuse even a single card: play the first card as dealt.
        if (!s.hand.empty() && play(seat, {CardDeck::IdOf(s.hand.front())}))
            return;
        log(QStringLiteral("seat %1: no card could be led").arg(seat));
        return;
    }
    pass(seat);
}

int GameTable::nextWithCards(int seat) const
{
    for (int k = 1; k <= 3; ++k) {
        const int t = (seat + k) % 4;
        if (!seats_[t].hand.empty())
            return t;
    }
    return -1;
}

bool GameTable::play(int seat, const std::vector<int>& cardIds)
{
    // Only the current actor may play, with 1 to 5 cards, and only during a hand.
    if (!inHand_ || seat != actor_)
        return false;
    const int n = static_cast<int>(cardIds.size());
    if (n < 1 || n > 5)
        return false;
    Seat& s = seats_[seat];
    std::vector<rules::CardWord> cards;
    for (const int id : cardIds) {
        // Each id must be in the hand. Because find_if returns the same card for a repeated id,
        // the duplicate check refuses an id sent twice.
        const auto it = std::find_if(s.hand.begin(), s.hand.end(),
                                     [id](rules::CardWord w) { return CardDeck::IdOf(w) == id; });
        if (it == s.hand.end())
            return false;
        if (std::find(cards.begin(), cards.end(), *it) != cards.end())
            return false;
        cards.push_back(*it);
    }
    // The rules read a play in hand order, so put it there whatever order it came in.
    rules::SortHand(cards.data(), n);
    const int type = rules::ClassifyPlay(n, cards.data());
    if (type == rules::NoCombination)
        return false;
    // Leading accepts any valid combination; otherwise the play must beat the last one under the
    // rules.
    if (!mustLead_ && !rules::BeatsLastPlay(cards.data(), n, type, lastCards_.data(),
                                            static_cast<int>(lastCards_.size()), lastType_))
        return false;

    for (const rules::CardWord w : cards) {
        s.hand.erase(std::find(s.hand.begin(), s.hand.end(), w));
        summary_.playedIds.push_back(CardDeck::IdOf(w));
    }
    trickPoints_ += CardDeck::PointsOf(cards);
    lastCards_ = cards;
    lastType_ = type;
    lastSeat_ = seat;
    // A play reopens the trick: every earlier pass is cleared, so each other seat with cards must
    // pass again to end it.
    passed_.fill(false);
    mustLead_ = false;
    if (s.hand.empty()) {
        finishOrder_.push_back(seat);
        s.finishOrder = static_cast<int>(finishOrder_.size());
    }
    // finishOrder_ counts seats that emptied their hand. At three the hand ends and the open
    // trick's points go to the player who just went out.
    if (finishOrder_.size() >= 3) {
        // The third seat out ends the hand; the open trick is its.
        s.points += trickPoints_;
        sendTurn(TurnHandOver, seat, nextWithCards(seat), cards, type, seat);
        trickPoints_ = 0;
        finishHand(seat);
        return true;
    }
    // The turn passes to the next seat that still has cards, skipping those already out.
    actor_ = nextWithCards(seat);
    sendTurn(TurnOrdinary, seat, actor_, cards, type, seat);
    armActor();
    return true;
}

bool GameTable::pass(int seat)
{
    // Passing is refused while leading, since a trick must be opened.
    if (!inHand_ || seat != actor_ || mustLead_)
        return false;
    passed_[seat] = true;
    bool trickOver = true;
    // The trick ends when every seat other than the last player, and still holding cards, has
    // passed. For example, seat 0 played and seats 1, 2 and 3 passed in turn.
    for (int i = 0; i < 4; ++i) {
        if (i != lastSeat_ && !seats_[i].hand.empty() && !passed_[i])
            trickOver = false;
    }
    if (!trickOver) {
        actor_ = nextWithCards(seat);
        sendTurn(TurnOrdinary, seat, actor_, {}, 0, seat);
        armActor();
        return true;
    }
    const int winner = lastSeat_;
    seats_[winner].points += trickPoints_;
    trickPoints_ = 0;
    // The winner leads the next trick, or if the winner is already out, the next seat after it
    // with cards does.
    actor_ = seats_[winner].hand.empty() ? nextWithCards(winner) : winner;
    lastCards_.clear();
    lastType_ = 0;
    lastSeat_ = -1;
    passed_.fill(false);
    mustLead_ = true;
    sendTurn(TurnNewTrick, seat, actor_, {}, 0, winner);
    armActor();
    return true;
}

void GameTable::finishHand(int lastPlayer)
{
    Q_UNUSED(lastPlayer);
    inHand_ = false;
    actTimer_.stop();
    actor_ = -1;
    ++handsPlayed_;

    std::array<int, 4> trick{};
    std::array<int, 4> left{};
    std::array<int, 4> order{};
    for (int i = 0; i < 4; ++i) {
        const Seat& s = seats_[i];
        trick[i] = s.points;
        left[i] = CardDeck::PointsOf(s.hand);
        // Seats that never went out are given place 4 for scoring.
        order[i] = s.finishOrder > 0 ? s.finishOrder : 4;
        summary_.remaining[i] = s.hand;
        summary_.trickPoints[i] = s.points;
    }
    const auto outcomes = HandScoring::Score(trick, left, order, settings_.stake);
    summary_.outcomes = outcomes;

    std::vector<Packet> results;
    for (int i = 0; i < 4; ++i) {
        Seat& s = seats_[i];
        const HandScoring::SeatOutcome& o = outcomes[i];
        // Coins and score points never go below zero, and the level follows the new score.
        s.profile.coins = std::max<std::int64_t>(0, s.profile.coins + o.coinChange);
        if (o.delta > 0)
            ++s.profile.wins;
        else if (o.delta < 0)
            ++s.profile.losses;
        s.profile.scorePoints = std::max<std::int64_t>(0, s.profile.scorePoints + o.delta);
        s.profile.level = PlayerProfile::LevelForScore(s.profile.scorePoints);
        summary_.coinsAfter[i] = s.profile.coins;

        ResultFields r;
        r.seatFlag = FlagOf(i);
        r.stake = settings_.stake;
        r.moneyKind = 1;
        r.remaining = s.hand;
        r.finishOrder = o.finishOrder;
        r.cardPoints = o.cardPoints;
        r.finalScore = o.finalScore;
        r.place = o.place;
        r.delta = o.delta;
        r.total = o.total;
        r.finalAmount = o.finalAmount;
        r.level = s.profile.level;
        results.push_back(HandResult(r));
    }
    // Every result is built before any is sent, so each seat gets all four HandResult packets.
    for (const Packet& p : results)
        broadcast(p);
    log(QStringLiteral("hand %1 over: deltas %2 %3 %4 %5")
            .arg(summary_.handNumber)
            .arg(outcomes[0].delta)
            .arg(outcomes[1].delta)
            .arg(outcomes[2].delta)
            .arg(outcomes[3].delta));
    for (Seat& s : seats_) {
        s.hand.clear();
        // Humans now face the ready deadline instead of the first-hand wait.
        s.sawResult = s.occupied && !s.bot;
    }
    // The hand summary goes out before the profile updates; short-coined humans still get their
    // profile reported here before afterHand() removes them.
    emit handFinished(summary_);
    for (const Seat& s : seats_) {
        if (s.occupied && !s.bot)
            emit humanProfileChanged(s.profile);
    }
    afterHand();
}

void GameTable::afterHand()
{
    // A positive hand limit ends the table for good; over_ then stops every timer handler and
    // seating.
    if (settings_.gameOverAfterHands > 0 && handsPlayed_ >= settings_.gameOverAfterHands) {
        over_ = true;
        broadcast(GameOverNotice(settings_.gameOverText));
        log(QStringLiteral("game over after %1 hands").arg(handsPlayed_));
        return;
    }

    const std::int64_t minimum = minimumCoins();
    int enough = 0;
    std::vector<int> shortHumans;
    for (int i = 0; i < 4; ++i) {
        const Seat& s = seats_[i];
        // enough collects the flags of seats that are empty, bots, or humans with at least the
        // minimum coins; each other human is short.
        if (!s.occupied || s.bot || s.profile.coins >= minimum)
            enough |= FlagOf(i);
        else
            shortHumans.push_back(i);
    }
    if (!shortHumans.empty()) {
        // Every client at the table closes on this notice, so the table ends for all of them.
        broadcast(Departure(DepartureCoinShortage, enough));
        for (const int i : shortHumans) {
            ClientConnection* c = seats_[i].connection;
            const PlayerProfile profile = seats_[i].profile;
            // The connection is cleared before vacating so nothing more reaches it. The profile
            // was already reported in finishHand().
            seats_[i].connection = nullptr;
            vacate(i);
            log(QStringLiteral("%1 lacks coins").arg(QString::fromLatin1(profile.account)));
            emit humanLeft(c);
        }
        if (humanCount() == 0) {
            emit becameEmpty(this);
            return;
        }
    }

    for (int i = 0; i < 4; ++i) {
        Seat& s = seats_[i];
        if (!s.occupied || !s.bot)
            continue;
        // Bots are ready for the next hand at once, or replaced by a fresh bot when below the
        // minimum.
        if (s.profile.coins < minimum) {
            // A bot out of coins makes room for a fresh one.
            broadcast(PlayerQuit(s.profile.account), i);
            vacate(i);
            seatBot(i);
        } else {
            s.ready = true;
            broadcast(Ready(FlagOf(i), s.profile.account));
        }
    }
    // Humans who saw the result must continue before readyWaitMs runs out, or letGoThoseNotReady()
    // gives their seat to a bot.
    readyTimer_.start(settings_.readyWaitMs);
    scheduleFill();
    maybeStartHand();
}
