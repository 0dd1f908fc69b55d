/*
 * Plays one sample hand through and records it as a hand file. DealSample deals the fixed deck and
 * writes the file's header and the watcher's deal, PlaySample lets the server's bots play until
 * three seats are out, and SendResults appends one result per seat. All three share one Table,
 * which holds the hands, the current trick, the passes and the finish order. Its clock stamps each
 * packet 900 ms after the one before. The calls must run in that order, because each step reads
 * the state the step before left behind.
 */
#include "tools/samplehand/SampleHand.h"

#include "rules/rules.h"
#include "server/table/Bot.h"
#include "wire/Commands.h"
#include "wire/ServerMessages.h"

#include <algorithm>
#include <array>
#include <span>

using namespace tolvane;
using namespace tolvane::server::table;

namespace
{

// Card ids are what Bot::Decide returns, so plays are matched back to the card words in hand by
// id.
int IdOf(rules::CardWord w)
{
    return rules::CardIdOf(w);
}

// The state of the simulated table. `last`, `lastType` and `lastSeat` describe the play to beat,
// and `lastSeat` is -1 when a trick is open. `trick` holds the points on the table, and `out`
// counts the seats that have emptied their hands.
struct Table {
    std::array<std::vector<rules::CardWord>, 4> hands;
    std::array<int, 4> points{};
    // A seat's place in going out (1, 2 or 3), or 0 while it still holds cards.
    std::array<int, 4> finish{};
    std::array<bool, 4> passed{};
    std::vector<rules::CardWord> last;
    int lastType = 0;
    int lastSeat = -1;
    int trick = 0;
    int out = 0;
    std::uint32_t clock = 0;
    wire::HandFile file;

    // Looks clockwise for the nearest other seat that still has cards; from seat 3, k = 1 checks
    // seat 0 first. It returns -1 when none of the other three has any left.
    int Next(int seat) const
    {
        for (int k = 1; k <= 3; ++k)
            if (!hands[std::size_t((seat + k) % 4)].empty())
                return (seat + k) % 4;
        return -1;
    }
    void Send(const wire::Packet& p)
    {
        // The first packet is stamped 900 and each later one 900 more, so the replay sees evenly
        // spaced events.
        clock += 900;
        file.packets.push_back({clock, p});
    }
    // Seats go on the wire as one-bit flags: seat 2 becomes 4. A next seat of -1 becomes flag 0. A
    // pass carries no cards and play type 0, whatever `type` says. The running total sent belongs
    // to `totalSeat`, not always to the actor.
    void Turn(int sub, int actor, int next, const std::vector<rules::CardWord>& cards, int type,
              int totalSeat)
    {
        wire::Turn m;
        m.actorFlag = std::uint8_t(1 << actor);
        m.nextFlag = std::uint8_t(next >= 0 ? 1 << next : 0);
        m.subType = std::uint8_t(sub);
        m.count = std::uint8_t(cards.size());
        std::copy(cards.begin(), cards.end(), m.cards.begin());
        m.playType = std::uint8_t(cards.empty() ? 0 : type);
        m.trickPoints = std::uint8_t(trick);
        m.totalPoints = std::uint8_t(points[std::size_t(totalSeat)]);
        m.totalFlag = std::uint8_t(1 << totalSeat);
        Send(wire::EncodeTurn(m));
    }
};

// Dealt round the table in deck order; with bombs the four eights moved to seat 1.
void DealSample(Table& t, bool bombs)
{
    // Card i goes to seat i % 4, so each seat receives every fourth card of the deck.
    const std::vector<rules::CardWord> deck = rules::NewDeck();
    for (std::size_t i = 0; i < deck.size(); ++i)
        t.hands[i % 4].push_back(deck[i]);
    // With bombs, each eight held by seats 0, 2 and 3 is swapped for the first card of seat 1 that
    // is neither an eight nor worth points. The swap moves no points and leaves every hand the
    // same size.
    for (int s = 0; s < 4 && bombs; ++s) {
        if (s == 1)
            continue;
        auto& hand = t.hands[std::size_t(s)];
        for (auto& w : hand) {
            if (rules::RankOf(w) != 8)
                continue;
            auto& other = t.hands[1];
            const auto swap = std::find_if(other.begin(), other.end(), [](rules::CardWord c) {
                return rules::RankOf(c) != 8 && rules::PointsOf(c) == 0;
            });
            std::swap(w, *swap);
        }
    }
    // Only the hand id, the seats' names and their dealt cards differ with bombs; the time and
    // server written are fixed.
    t.file.handId = bombs ? 2 : 1;
    t.file.startedMs = 1'797'000'000'000;
    t.file.server = "127.0.0.1:6000";
    t.file.viewSeat = 0;
    const char* names[] = {"云中漫步", "老王", "Lily_88", "北风"};
    for (int s = 0; s < 4; ++s) {
        t.file.seats[std::size_t(s)].name = names[s];
        for (const rules::CardWord w : t.hands[std::size_t(s)])
            t.file.seats[std::size_t(s)].dealt.push_back(std::uint32_t(w));
    }
    // The watcher's deal: card counts only.
    wire::HandStart deal;
    // Flags 2, 4 and 8 are seats 1 to 3. The counts come from their hands after any bomb swap.
    deal.otherFlags = {2, 4, 8};
    for (int k = 0; k < 3; ++k)
        deal.otherCounts[std::size_t(k)] = std::uint8_t(t.hands[std::size_t(k + 1)].size());
    t.Send(wire::EncodeHandStart(deal));
}

// Bots play the hand out; with bombs seat 1 plays its four eights at its first turn.
void PlaySample(Table& t, bool bombs)
{
    int actor = 0;
    bool lead = true;
    // The hand opens with a new-trick turn that names seat 0 as both actor and next.
    t.Turn(wire::TurnNewTrick, actor, actor, {}, 0, actor);
    // The guard stops the loop after 400 turns even if fewer than three seats have gone out.
    for (int guard = 0; guard < 400 && t.out < 3; ++guard) {
        auto& hand = t.hands[std::size_t(actor)];
        Bot::Choice choice = Bot::Decide(hand, lead, t.lastType, t.last, t.trick);
        // Seat 1 lays its eights only while it holds all four. Once they are played, it falls back
        // to the bot's own choice.
        if (bombs && actor == 1) {
            std::vector<int> eights;
            for (const rules::CardWord w : hand)
                if (rules::RankOf(w) == 8)
                    eights.push_back(IdOf(w));
            if (eights.size() == 4)
                choice = {false, eights};
        }
        // A seat that leads may not pass, so a pass on the lead becomes a play of its last card.
        if (choice.pass && lead)
            choice = {false, {IdOf(hand.back())}};
        if (choice.pass) {
            t.passed[std::size_t(actor)] = true;
            // The trick ends when every seat other than the last player that still holds cards has
            // passed.
            bool over = true;
            for (int i = 0; i < 4; ++i)
                if (i != t.lastSeat && !t.hands[std::size_t(i)].empty() &&
                    !t.passed[std::size_t(i)])
                    over = false;
            if (!over) {
                const int next = t.Next(actor);
                t.Turn(wire::TurnOrdinary, actor, next, {}, 0, actor);
                actor = next;
                continue;
            }
            const int winner = t.lastSeat;
            t.points[std::size_t(winner)] += t.trick;
            t.trick = 0;
            // The winner leads next. If the winner has already gone out, the next seat after it
            // that holds cards leads instead.
            const int next = t.hands[std::size_t(winner)].empty() ? t.Next(winner) : winner;
            t.Turn(wire::TurnNewTrick, actor, next, {}, 0, winner);
            t.last.clear();
            t.lastType = 0;
            t.lastSeat = -1;
            t.passed.fill(false);
            lead = true;
            actor = next;
            continue;
        }
        std::vector<rules::CardWord> cards;
        // Each chosen id is removed from the hand, and its word is kept for the turn packet.
        for (const int id : choice.cardIds) {
            const auto it = std::find_if(hand.begin(), hand.end(),
                                         [id](rules::CardWord w) { return IdOf(w) == id; });
            cards.push_back(*it);
            hand.erase(it);
        }
        rules::SortHand(cards.data(), int(cards.size()));
        const int type = rules::ClassifyPlay(int(cards.size()), cards.data());
        for (const rules::CardWord w : cards)
            t.trick += rules::PointsOf(w);
        t.last = cards;
        t.lastType = type;
        t.lastSeat = actor;
        t.passed.fill(false);
        lead = false;
        if (hand.empty())
            t.finish[std::size_t(actor)] = ++t.out;
        // When the third seat goes out, it takes the open trick's points at once and the hand-over
        // turn ends play. The fourth seat keeps its cards.
        if (t.out >= 3) {
            t.points[std::size_t(actor)] += t.trick;
            t.Turn(wire::TurnHandOver, actor, t.Next(actor), cards, type, actor);
            break;
        }
        const int next = t.Next(actor);
        t.Turn(wire::TurnOrdinary, actor, next, cards, type, actor);
        actor = next;
    }
}

void SendResults(Table& t)
{
    for (int s = 0; s < 4; ++s) {
        wire::HandResult r;
        r.seatFlag = std::uint8_t(1 << s);
        r.stake = 10;
        r.moneyKind = 1;
        const auto& held = t.hands[std::size_t(s)];
        r.count = std::uint8_t(held.size());
        std::copy(held.begin(), held.end(), r.remaining.begin());
        // A seat that never went out is placed fourth.
        r.finishOrder = std::uint8_t(t.finish[std::size_t(s)] ? t.finish[std::size_t(s)] : 4);
        r.cardPoints = std::uint8_t(t.points[std::size_t(s)]);
        r.finalScoreSize = std::uint8_t(t.points[std::size_t(s)]);
        r.sign = 1;
        r.place = r.finishOrder;
        r.deltaSize = 5;
        // The first two places count as outcome 1 and the others as 2. The stake and amounts are
        // fixed figures, and the score is always positive.
        r.outcome = r.finishOrder <= 2 ? 1 : 2;
        r.total = 50;
        r.finalAmount = 49;
        r.level = 3;
        t.Send(wire::EncodeHandResult(r));
    }
}

} // namespace

// Builds a fresh Table on each call, so repeated calls with the same flag produce the same file.
wire::HandFile MakeSampleHand(bool bombs)
{
    Table t;
    DealSample(t, bombs);
    PlaySample(t, bombs);
    SendResults(t);
    return t.file;
}
