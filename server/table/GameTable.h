// One table of four seats (flags 1, 2, 4, 8): seating, readiness, the deal, the tricks, the
// scoring, and the bots of the empty seats. Every packet to a seat goes through sendTo().
#pragma once

#include "rules/rules.h"
#include "server/loop/Deadline.h"
#include "server/table/HandPlay.h"
#include "server/table/HandResults.h"
#include "server/table/HandScoring.h"
#include "server/table/JournaledHand.h"
#include "server/table/Namespace.h"
#include "server/table/PlayerProfile.h"
#include "server/table/PublicView.h"
#include "server/table/SeatRoster.h"
#include "server/table/TableChat.h"
#include "wire/ClientMessages.h"
#include "wire/Packet.h"

#include <QObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QSet>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace tolvane::server::base
{
class ClientConnection;
}

namespace tolvane::server::table
{

class HandJournal;

class GameTable : public QObject
{
    Q_OBJECT
public:
    struct Settings {
        int turnSeconds = 15;
        int graceMs = 5000;
        int firstHandWaitMs = 15000; // a full table waits this long for its people to press 开始
        int botDelayMs = 700;
        int botFillWaitMs = 0;
        std::uint32_t stake = 10;
        int gameOverAfterHands = 0; // 0 = never
        QString gameOverText;
        int chatBurst = 5; // lines a seat may send at once, then one per TableChat::IntervalMs
        int readyWaitMs = 20000;      // after a hand result, before a person who has not
                                      // continued is let go
        int reconnectGraceMs = 70000; // how long a lost connection's seat waits for it
        // What a seat may miss while its connection is down; beyond it the seat is given up.
        // The catch-up is sent at once, so it must fit the connection's send buffer.
        int maxMissedPackets = 256;
    };

    // What one finished hand did, for the log and for checking the table from outside.
    struct HandSummary {
        int handNumber = 0;
        std::array<std::vector<rules::CardWord>, 4> dealt;
        std::vector<int> playedIds; // in the order played
        std::array<std::vector<rules::CardWord>, 4> remaining;
        std::array<int, 4> trickPoints{};
        std::array<HandScoring::SeatOutcome, 4> outcomes{};
        std::array<std::int64_t, 4> coinsBefore{};
        std::array<std::int64_t, 4> coinsAfter{};
    };

    // Keeps a finished hand before anyone learns of it: gets every seat's profile with the hand
    // applied, may replace them with what was kept, and returns false when the hand could not be
    // kept. Such a hand is void: no results are sent and the table ends with a notice.
    using ResultKeeper = std::function<bool(std::array<PlayerProfile, 4>& profiles,
                                            const std::array<HandScoring::SeatOutcome, 4>&)>;

    // The roster is the server's (the table records its people's seats there); without one the
    // table keeps its own. Its deadlines and chat limits read the time from clock.
    GameTable(int id, const Settings& settings, quint64 seed, SeatRoster* roster = nullptr,
              tolvane::server::loop::Clock& clock = tolvane::server::loop::Clock::Steady(),
              QObject* parent = nullptr);
    ~GameTable() override;
    void setResultKeeper(ResultKeeper keeper) { keeper_ = std::move(keeper); }
    // Each hand's deal and moves go there before anyone is told of them.
    void setJournal(HandJournal* journal) { journal_ = journal; }
    // The hand in play (or the last one)'s id, which its audit row carries.
    const QString& handId() const { return handId_; }
    // After a crash: the journaled hand goes on from its last move, every person's seat held
    // for its reconnect with what it missed, the turn with the time it had left. False, with
    // why, when the journal does not replay (the table is left untouched); the table must be
    // new and empty.
    bool resume(const JournaledHand& hand, const QByteArray& records, QString* why);

    static int FlagOf(int seat) { return 1 << seat; }
    int id() const { return id_; }
    bool inHand() const { return inHand_; }
    bool isOver() const { return over_; }
    int humanCount() const;
    int handsPlayed() const { return handsPlayed_; }
    // A seat a new human can take now: an empty one, or between hands a bot's.
    bool canSeatHuman() const;
    std::int64_t minimumCoins() const { return HandScoring::MaxLoss(settings_.stake); }

    // Seats a logged-in human (the login result is already sent) and introduces the table.
    int seatHuman(ClientConnection* connection, const PlayerProfile& profile);
    // Removes a human who left (command 16 with offset 14 = 1) or whose connection closed.
    void removeHuman(ClientConnection* connection);
    // The connection of a seated human was lost: the seat keeps playing (its turns answered by
    // the turn timeout) and keeps what is sent to it until a reconnect or the grace period
    // ends. False when the table does not wait (no grace): the caller removes the human.
    bool dropHuman(ClientConnection* connection);
    // A reconnect login of `account` with the session token of the lost connection: the seat is
    // bound to `connection`, told ReconnectResult 1 and sent what it missed. -1 when no held
    // seat matches.
    int resumeHuman(ClientConnection* connection, const QByteArray& account, quint16 token);
    // A reconnect login took over the session of `from`, a connection not yet noticed lost: the
    // seat is bound to `to`, which keeps from's token and is told ReconnectResult 1. -1 when the
    // seat could not wait for a reconnect anyway (no grace, the game is over, from overflowed).
    int rebindHuman(ClientConnection* from, ClientConnection* to);
    // A human sent away (kick, ban): in a hand with other people a bot plays the seat's cards
    // for the account to the hand's end and then makes room for a fresh bot; otherwise the
    // human leaves as removeHuman does.
    void handOverToBot(ClientConnection* connection);
    // Says whether account may chat: empty, or the line the sender alone is shown instead.
    using ChatGate = TableChat::Gate;
    void setChatGate(ChatGate gate) { chat_.setGate(std::move(gate)); }
    // Gives up the held seat of `account` now, as if its grace period had ended.
    void releaseDropped(const QByteArray& account);
    void handlePacket(ClientConnection* connection, const wire::Packet& packet);
    // Bots into every empty seat now (a table of bots only needs this to start).
    void fillEmptySeatsWithBots();

    // A stop: the running hand (if any) may finish, no other starts.
    void closeAfterHand() { closing_ = true; }
    // Voids the running hand now (nobody's standing changes) and ends the table.
    void stopHand(const QString& reason);
    // Ends the table between hands with a game-over notice.
    void endWith(const QString& text);
    // A line from the server (no sender) to every seat.
    void sendSystemLine(const QString& text);
    // A reload: the chat burst of seats taken from now on, the stake from the next hand on.
    void reconfigure(int chatBurst, std::uint32_t stake);

    // Read access for the server and for tests.
    int actor() const { return inHand_ ? hand_.actor() : -1; }
    bool mustLead() const { return hand_.mustLead(); }
    const std::vector<rules::CardWord>& handOf(int seat) const { return hand_.hand(seat); }
    const PlayerProfile& profileOf(int seat) const { return seats_[seat].profile; }
    bool occupied(int seat) const { return seats_[seat].occupied; }
    bool held(int seat) const { return heldSeat(seat); } // for a lost connection
    // Occupied seats by kind: a person's, a bot's, one held for a lost connection.
    struct SeatKinds {
        int person = 0;
        int bot = 0;
        int held = 0;
    };
    SeatKinds seatKinds() const;
    // What anyone may see of this table, for watchers and the hand recorder.
    PublicView& publicView() { return view_; }
    const PublicView& publicView() const { return view_; }

signals:
    void packetToSeat(int seat, const wire::Packet& packet);
    void handFinished(const GameTable::HandSummary& summary);
    void humanProfileChanged(const PlayerProfile& profile);
    // A human left during a hand.
    void humanDropped(const QByteArray& account);
    // The server closes the connection (after what was sent to it has left).
    void humanLeft(ClientConnection* connection);
    // A held seat was given up: its account may log in afresh.
    void droppedSeatReleased(const QByteArray& account);
    void becameEmpty(GameTable* table);
    // A hand ended without results: "left" (a player ran away), "store" (the results could not
    // be kept) or "stop" (the server stopped). Emitted while the seats still hold their players.
    void handVoided(int hand, const QString& reason);

private:
    struct Seat {
        bool occupied = false;
        bool bot = false;
        QPointer<ClientConnection> connection;
        PlayerProfile profile;
        bool ready = false;
        bool sawResult = false; // a person who has had a hand result here (else a newcomer)
        bool standIn = false;   // a bot finishing the hand of a human sent away
        bool ranAway = false;   // ...who left it: charged the hand's largest loss
    };

    void sendTo(int seat, const wire::Packet& packet);
    void broadcast(const wire::Packet& packet, int exceptSeat = -1);
    void introduceSeat(int seat, int exceptSeat = -1);
    int seatOf(const ClientConnection* connection) const;
    // The roster's record of a person's seat here, if any; held while its connection is lost.
    const SeatRoster::Entry* rosterEntry(int seat) const;
    bool heldSeat(int seat) const;
    QSet<QByteArray> accounts() const;
    void seatBot(int seat);
    void vacate(int seat);
    void removeSeat(int seat, ClientConnection* connection);
    void standInFor(int seat, ClientConnection* connection);
    void onDropExpired(int seat);
    void scheduleFill();
    void maybeStartHand();
    void startHand();
    // leftMs: what the turn still has (a resumed one); else a whole turn.
    void armActor(int leftMs = -1);
    void onActTimer();
    void startFirstHandAnyway();
    void letGoThoseNotReady();
    void ignored(int seat, const QString& text);
    bool play(int seat, std::span<const int> cardIds);
    bool pass(int seat);
    void sendTurn(const HandPlay::Move& move);
    wire::Packet turnPacket(const HandPlay::Move& move) const;
    wire::Packet handStartPacket(int seat) const;
    // A record of the hand in play, before what it says is sent.
    void journal(const QByteArray& record);
    void endJournal();
    void finishHand();
    FinishedHand finishedHand() const;
    void announceResults(const FinishedHand& hand, const ScoredHand& scored);
    bool endGameIfDue();
    bool sendAwayShortOfCoins();
    void refreshSeats();
    void voidHand();
    void abortHand(int leaverSeat);
    void onContinue(int seat);
    void onChat(int seat, const wire::Chat& chat);
    void log(const QString& text) const;

    int id_;
    Settings settings_;
    QRandomGenerator random_;
    std::array<Seat, 4> seats_;
    std::unique_ptr<SeatRoster> ownRoster_;
    SeatRoster* roster_;

    bool inHand_ = false;
    bool over_ = false;
    bool closing_ = false;
    std::optional<std::uint32_t> nextStake_;
    int handsPlayed_ = 0;
    HandPlay hand_; // the tricks of the running hand
    HandSummary summary_;
    ResultKeeper keeper_;
    HandJournal* journal_ = nullptr;
    QString handId_;
    TableChat chat_;
    PublicView view_;

    // Re-armed on every play at a thousand tables: deadlines, not timers of their own.
    tolvane::server::loop::Clock& clock_;
    tolvane::server::loop::Deadline actTimer_{clock_};
    tolvane::server::loop::Deadline fillTimer_{clock_};
    tolvane::server::loop::Deadline startTimer_{clock_};
    tolvane::server::loop::Deadline firstHandTimer_{
        clock_}; // a full table waits this long for 开始
    tolvane::server::loop::Deadline readyTimer_{
        clock_}; // after a hand result, for those there to continue
    // Per seat: the end of a lost connection's grace.
    std::array<tolvane::server::loop::Deadline, 4> dropTimers_{
        {tolvane::server::loop::Deadline(clock_), tolvane::server::loop::Deadline(clock_),
         tolvane::server::loop::Deadline(clock_), tolvane::server::loop::Deadline(clock_)}};
};

} // namespace tolvane::server::table
