// Whole hands between bots, checked from the packets the table sends and from its summaries.
#include "server/base/ServerLog.h"
#include "server/table/Bot.h"
#include "server/table/CardDeck.h"
#include "server/table/GameTable.h"
#include "server/table/HandScoring.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace tolvane;
using namespace tolvane::server::base;
using namespace tolvane::server::table;

using wire::Packet;

namespace
{

// One packet the table emitted and the seat it went to, kept in the order sent.
struct Recorded {
    int seat;
    Packet packet;
};

// Card entries are four bytes long with the id in the last byte, so entry i of a list at base b is
// read at b plus 4i plus 3.
int CardIdAt(const Packet& p, int offset)
{
    return p.U8(offset + 3);
}

} // namespace

class BotTable : public ::testing::TestWithParam<quint64>
{
};

TEST_P(BotTable, TwoHandsKeepEveryInvariant)
{
    ServerLog::SetEnabled(false);
    GameTable::Settings s;
    // No bot delay and no grace, so hands advance as fast as the loop below is pumped.
    s.botDelayMs = 0;
    s.graceMs = 0;
    s.stake = 7; // odd, so the 3% deduction rounds
    // Two hands, so the replay expects hand to end at 1, with one game-over packet and eight
    // results, four per hand.
    s.gameOverAfterHands = 2;
    s.gameOverText = QStringLiteral("测试结束");
    GameTable table(1, s, GetParam());
    std::vector<Recorded> sent;
    std::vector<GameTable::HandSummary> hands;
    QObject::connect(&table, &GameTable::packetToSeat, [&](int seat, const Packet& p) {
        sent.push_back({seat, p});
    });
    QObject::connect(&table, &GameTable::handFinished,
                     [&](const GameTable::HandSummary& h) { hands.push_back(h); });
    table.fillEmptySeatsWithBots();

    QDeadlineTimer deadline(60000);
    // Pumps the event loop in 5 ms slices until the table is over or a minute passes; the
    // assertion below catches a timeout.
    while (!table.isOver() && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    ASSERT_TRUE(table.isOver());
    ASSERT_EQ(hands.size(), 2u);

    // Replay the hands from what seat 0 was told, and from each seat's own deal.
    int hand = -1;
    std::array<std::set<int>, 4> held;
    std::set<int> played;
    int expectedActor = -1;
    int results = 0;
    int gameOver = 0;
    std::map<int, int> resultPoints;
    for (const Recorded& r : sent) {
        const Packet& p = r.packet;
        if (p.CommandCode() == 1) {
            // Seat 0's copy starts a new hand and clears the replay state; every seat's copy then
            // adds its own cards.
            if (r.seat == 0) {
                ++hand;
                played.clear();
                for (auto& h : held) {
                    h.clear();
                }
            }
            const int n = p.U8(8);
            for (int i = 0; i < n; ++i)
                held[r.seat].insert(CardIdAt(p, 16 + 4 * i));
            // For the three other seats in order after this one (seats 0, 1 and 2 for seat 3), the
            // packet must give each seat's flag and its dealt count from the summary.
            for (int k = 0; k < 3; ++k) {
                const int other = (r.seat + 1 + k) % 4;
                EXPECT_EQ(p.U8(116 + k), 1 << other);
                EXPECT_EQ(p.U8(119 + k), static_cast<int>(hands[hand].dealt[other].size()));
            }
            continue;
        }
        // Everything else is replayed from seat 0 alone, so each shared packet counts once.
        if (r.seat != 0)
            continue;
        if (p.CommandCode() == 6) {
            const int actorSeat = rules::FlagToIndex(p.U8(6));
            // A hand's first play has no expected actor; after that, each actor must be the seat
            // the previous play named at offset 11.
            if (expectedActor >= 0) {
                EXPECT_EQ(actorSeat, expectedActor) << "a seat acted out of turn";
            }
            expectedActor = rules::FlagToIndex(p.U8(11));
            for (int i = 0; i < p.U8(17); ++i) {
                const int id = CardIdAt(p, 20 + 4 * i);
                EXPECT_TRUE(played.insert(id).second) << "card " << id << " played twice";
                EXPECT_EQ(held[actorSeat].erase(id), 1u) << "card " << id << " not held";
            }
            // A 10 at offset 15 clears the expectation, so the next play's actor is not checked.
            if (p.U8(15) == 10)
                expectedActor = -1;
        } else if (p.CommandCode() == 9) {
            ++results;
            const int seat = rules::FlagToIndex(p.U8(6));
            resultPoints[seat] = p.U8(153);
            std::set<int> remaining;
            for (int j = 0; j < p.U8(16); ++j)
                remaining.insert(CardIdAt(p, 20 + 4 * j));
            EXPECT_EQ(remaining, held[seat]) << "revealed cards differ from the unplayed ones";
            // Once all four seats' points are in, their sum must be the deck's total.
            if (resultPoints.size() == 4) {
                int sum = 0;
                for (const auto& [seatIndex, points] : resultPoints)
                    sum += points;
                EXPECT_EQ(sum, CardDeck::TotalPoints);
                resultPoints.clear();
            }
        } else if (p.CommandCode() == 22) {
            ++gameOver;
        }
    }
    EXPECT_EQ(hand, 1);
    EXPECT_EQ(results, 8);
    EXPECT_EQ(gameOver, 1);

    for (const GameTable::HandSummary& h : hands) {
        std::set<int> dealt;
        for (const auto& d : h.dealt) {
            for (const rules::CardWord w : d)
                dealt.insert(CardDeck::IdOf(w));
        }
        EXPECT_EQ(dealt.size(), 54u);
        // 14, 14, 13, 13 from the seat of the hand's rotation on.
        const int first = (h.handNumber - 1) % 4;
        EXPECT_EQ(h.dealt[first].size(), 14u);
        EXPECT_EQ(h.dealt[(first + 1) % 4].size(), 14u);

        int deltas = 0;
        std::int64_t coinChange = 0;
        std::uint64_t deductions = 0;
        int out = 0;
        for (int i = 0; i < 4; ++i) {
            const auto& o = h.outcomes[i];
            deltas += o.delta;
            coinChange += h.coinsAfter[i] - h.coinsBefore[i];
            deductions += o.deduction;
            // A seat with no cards left is out; exactly three must be out, with the last seat
            // still holding cards.
            out += h.remaining[i].empty() ? 1 : 0;
            if (o.delta > 0) {
                // Only winners pay, 3% rounded down by integer division: a total of 300 pays 9.
                EXPECT_EQ(o.deduction, o.total * 3 / 100);
            }
        }
        EXPECT_EQ(out, 3);
        EXPECT_EQ(deltas, 0);
        // The seats' coins change in sum by exactly the deductions, so nothing else is created or
        // lost.
        EXPECT_EQ(coinChange, -static_cast<std::int64_t>(deductions)) << "coins not zero-sum";
    }
}

// Each listed value is passed as the table's seed, running the whole two-hand game once per value.
INSTANTIATE_TEST_SUITE_P(Seeds, BotTable, ::testing::Values(1u, 2u, 3u, 20240601u));

TEST(HandScoring, LeftoverPointsGoToTheFirstOutAndCoinsBalance)
{
    // Seat 3 is last with 15 points in hand; seat 1 went out first.
    const auto o = HandScoring::Score({30, 20, 35, 0}, {0, 0, 0, 15}, {2, 1, 3, 4}, 10);
    // Seat 1's own 20 plus the 15 left in seat 3's hand.
    EXPECT_EQ(o[1].cardPoints, 35);
    EXPECT_EQ(o[0].finalScore, 40); // 30 + 10
    EXPECT_EQ(o[1].finalScore, 55); // 35 + 20
    EXPECT_EQ(o[2].finalScore, 25); // 35 − 10: a draw
    EXPECT_EQ(o[3].finalScore, -20);
    EXPECT_EQ(o[2].delta, 0);
    // A delta of -45 at stake 10 moves 450 coins, the same as MaxLoss(10).
    EXPECT_EQ(o[3].delta, -45);
    EXPECT_EQ(o[3].coinChange, -450);
    EXPECT_EQ(o[1].total, 300u);
    // 300 less the 3% deduction of 9.
    EXPECT_EQ(o[1].finalAmount, 291u);
    EXPECT_EQ((std::vector<int>{o[0].place, o[1].place, o[2].place, o[3].place}),
              (std::vector<int>{2, 1, 3, 4}));
    EXPECT_EQ(HandScoring::MaxLoss(10), 450);
}

TEST(BotProfiles, NoTwoPlayersAtATableShareAName)
{
    QRandomGenerator random(5);
    // 200 tables of four draws each; the names already at the table are passed in, and no nickname
    // may repeat.
    for (int table = 0; table < 200; ++table) {
        QSet<QByteArray> accounts;
        QSet<QString> names;
        for (int seat = 0; seat < 4; ++seat) {
            const PlayerProfile p = Bot::MakeProfile(random, accounts, 100, names);
            EXPECT_FALSE(names.contains(p.nickname)) << table << " " << seat;
            accounts.insert(p.account);
            names.insert(p.nickname);
        }
    }
}
