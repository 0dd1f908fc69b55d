/*
 * Runs the tricks of one hand as plain state. deal resets everything and gives the leader a forced
 * lead. Each play or pass is checked in full before anything changes, and an accepted one comes
 * back as a Move. A play moves cards out of the seat's hand into the open trick and reopens the
 * trick to every seat. Passes end the trick once every other seat still holding cards has passed.
 * The hand stops when a third seat runs out of cards, after which actor_ is -1 and every play or
 * pass is refused.
 */
#include "server/table/HandPlay.h"

#include "server/table/CardDeck.h"
#include "server/table/Namespace.h"
#include "wire/Commands.h"

#include <algorithm>

namespace tolvane::server::table
{

bool HandPlay::Move::handOver() const
{
    return subType == wire::TurnHandOver;
}

// mustLead_ set here means the leader can't pass, and its first play is not compared with any
// earlier play.
void HandPlay::deal(const std::array<std::vector<rules::CardWord>, 4>& hands, int leader)
{
    hands_ = hands;
    points_.fill(0);
    passed_.fill(false);
    finished_.clear();
    lastCards_.clear();
    lastType_ = 0;
    lastSeat_ = -1;
    trickPoints_ = 0;
    actor_ = leader;
    mustLead_ = true;
}

HandPlay::Move HandPlay::opening() const
{
    return moveOf(wire::TurnNewTrick, actor_, actor_, actor_);
}

void HandPlay::clear()
{
    for (std::vector<rules::CardWord>& h : hands_)
        h.clear();
    actor_ = -1;
    mustLead_ = false;
}

// The position in finished_ plus one. With finished_ = {2, 0}, seat 0 gives 2 and seat 1 gives 0.
int HandPlay::finishOrder(int seat) const
{
    const auto it = std::find(finished_.begin(), finished_.end(), seat);
    return it == finished_.end() ? 0 : int(it - finished_.begin()) + 1;
}

// Looks clockwise at the three other seats and skips empty hands; the given seat itself is never
// returned. From seat 3 with seat 0 empty, it checks 0 and then 1, and returns 1. Gives -1 when
// none of the three holds cards.
int HandPlay::nextWithCards(int seat) const
{
    for (int k = 1; k <= 3; ++k) {
        const int t = (seat + k) % 4;
        if (!hands_[std::size_t(t)].empty())
            return t;
    }
    return -1;
}

// Copies trickPoints_ and points_ as they stand now, so callers set these up before calling and
// clear the trick afterwards.
HandPlay::Move HandPlay::moveOf(int subType, int actor, int next, int totalSeat) const
{
    Move m;
    m.subType = subType;
    m.actor = actor;
    m.next = next;
    m.trickPoints = trickPoints_;
    m.totalSeat = totalSeat;
    m.totalPoints = totalSeat >= 0 ? points_[std::size_t(totalSeat)] : 0;
    return m;
}

// No allocation here: a play is at most five cards.
std::optional<HandPlay::Move> HandPlay::play(int seat, std::span<const int> cardIds)
{
    // All checks run before the hand or the trick is touched, so a refusal leaves the state
    // exactly as it was.
    if (actor_ < 0 || seat != actor_ || over())
        return std::nullopt;
    const int n = static_cast<int>(cardIds.size());
    if (n < 1 || n > 5)
        return std::nullopt;
    std::vector<rules::CardWord>& hand = hands_[std::size_t(seat)];
    std::array<rules::CardWord, 5> held{};
    for (int k = 0; k < n; ++k) {
        const int id = cardIds[std::size_t(k)];
        const auto it = std::find_if(hand.begin(), hand.end(),
                                     [id](rules::CardWord w) { return CardDeck::IdOf(w) == id; });
        // An id that appears twice finds the same word in the hand both times, and that word is
        // already among the earlier held entries, so the play is refused.
        if (it == hand.end() || std::find(held.begin(), held.begin() + k, *it) != held.begin() + k)
            return std::nullopt;
        held[std::size_t(k)] = *it;
    }
    // The rules read a play in hand order, so put it there whatever order it came in.
    rules::SortHand(held.data(), n);
    const int type = rules::ClassifyPlay(n, held.data());
    if (type == rules::NoCombination)
        return std::nullopt;
    if (!mustLead_ && !rules::BeatsLastPlay(held.data(), n, type, lastCards_.data(),
                                            static_cast<int>(lastCards_.size()), lastType_))
        return std::nullopt;

    for (int k = 0; k < n; ++k) {
        // Each word is in the hand, because held was filled from it.
        hand.erase(std::find(hand.begin(), hand.end(), held[std::size_t(k)]));
        trickPoints_ += CardDeck::PointsOf(held[std::size_t(k)]);
    }
    lastCards_.assign(held.begin(), held.begin() + n);
    lastType_ = type;
    lastSeat_ = seat;
    // A new play clears every pass, so seats that passed may act again on this play.
    passed_.fill(false);
    mustLead_ = false;
    if (hand.empty())
        finished_.push_back(seat);
    Move m;
    // The trick's points go to the seat that went out last. The Move is built before trickPoints_
    // is cleared, so it still shows them, and next names the one seat still holding cards.
    if (over()) {
        // The third seat out ends the hand; the open trick is its.
        points_[std::size_t(seat)] += trickPoints_;
        m = moveOf(wire::TurnHandOver, seat, nextWithCards(seat), seat);
        trickPoints_ = 0;
        actor_ = -1;
    } else {
        // When the player has just gone out, play moves on to the next seat with cards.
        actor_ = nextWithCards(seat);
        m = moveOf(wire::TurnOrdinary, seat, actor_, seat);
    }
    m.cards = held;
    m.count = n;
    m.playType = type;
    return m;
}

std::optional<HandPlay::Move> HandPlay::pass(int seat)
{
    if (actor_ < 0 || seat != actor_ || mustLead_)
        return std::nullopt;
    passed_[std::size_t(seat)] = true;
    // The trick ends once every seat except the last player that still holds cards has passed.
    // Example: seat 1 played, seat 2 is out of cards, and seats 3 and 0 have passed.
    bool trickOver = true;
    for (int i = 0; i < 4; ++i) {
        if (i != lastSeat_ && !hands_[std::size_t(i)].empty() && !passed_[std::size_t(i)])
            trickOver = false;
    }
    if (!trickOver) {
        actor_ = nextWithCards(seat);
        return moveOf(wire::TurnOrdinary, seat, actor_, seat);
    }
    const int taker = lastSeat_;
    points_[std::size_t(taker)] += trickPoints_;
    trickPoints_ = 0;
    // The taker leads the next trick, unless its hand is empty; then the next seat with cards
    // after it leads.
    actor_ = hands_[std::size_t(taker)].empty() ? nextWithCards(taker) : taker;
    lastCards_.clear();
    lastType_ = 0;
    lastSeat_ = -1;
    passed_.fill(false);
    mustLead_ = true;
    // The passer is the actor, but the totals shown are the taker's. The Move shows 0 trick
    // points, because the trick was cleared above.
    return moveOf(wire::TurnNewTrick, seat, actor_, taker);
}

} // namespace tolvane::server::table
