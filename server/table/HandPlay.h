// One hand's tricks as plain data, from the deal to the third seat out: whose turn it is, what a
// play or a pass does to the trick, who takes a trick and its points, who goes out, when the
// hand ends. GameTable drives it and sends the Turn each accepted move describes; it knows no
// connection and no timer.
#pragma once

#include "rules/rules.h"
#include "server/table/Namespace.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tolvane::server::table
{

class HandPlay
{
public:
    // What an accepted play or pass did, as the Turn that tells it.
    struct Move {
        int subType = 0; // wire::TurnOrdinary, TurnNewTrick (a trick ended) or TurnHandOver
        int actor = -1;  // the seat that played or passed
        int next = -1;   // the seat to act now (after the last play: the one still holding cards)
        std::array<rules::CardWord, 5> cards{}; // played, in hand order
        int count = 0;
        int playType = 0;
        int trickPoints = 0; // in the open trick after the move; 0 once a trick is taken
        int totalSeat = -1;  // whose points the Turn shows: the actor's, or the trick's taker's
        int totalPoints = 0;
        std::span<const rules::CardWord> played() const
        {
            return {cards.data(), std::size_t(count)};
        }
        bool handOver() const;
    };

    // A new hand: the cards dealt to each seat (in any order) and the seat that leads.
    void deal(const std::array<std::vector<rules::CardWord>, 4>& hands, int leader);
    // The first Turn of a hand: the leader named, no cards.
    Move opening() const;
    // The hand ends without a result (a seat left, the server stopped): every hand empties.
    void clear();
    // A play of the cards with these ids; nothing, and nothing changed, when it is not the
    // seat's turn, names a card it does not hold or one twice, is no combination, or does not
    // beat the last play.
    std::optional<Move> play(int seat, std::span<const int> cardIds);
    // A pass; nothing when it is not the seat's turn or the seat leads.
    std::optional<Move> pass(int seat);

    int actor() const { return actor_; } // -1 when no hand runs
    bool mustLead() const { return mustLead_; }
    bool over() const { return finished_.size() >= 3; }
    const std::vector<rules::CardWord>& hand(int seat) const { return hands_[std::size_t(seat)]; }
    int points(int seat) const { return points_[std::size_t(seat)]; } // of the tricks it took
    // 1, 2, 3 in the order the seats went out; 0 while the seat holds cards.
    int finishOrder(int seat) const;
    int trickPoints() const { return trickPoints_; }
    int lastType() const { return lastType_; }
    const std::vector<rules::CardWord>& lastCards() const { return lastCards_; }

private:
    int nextWithCards(int seat) const;
    Move moveOf(int subType, int actor, int next, int totalSeat) const;

    std::array<std::vector<rules::CardWord>, 4> hands_;
    std::array<int, 4> points_{};
    std::array<bool, 4> passed_{};
    std::vector<int> finished_; // seats in the order they went out
    int actor_ = -1;
    bool mustLead_ = false;
    std::vector<rules::CardWord> lastCards_;
    int lastType_ = 0;
    int lastSeat_ = -1;
    int trickPoints_ = 0;
};

} // namespace tolvane::server::table
