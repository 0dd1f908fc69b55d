// A table announces a hand only after it was kept, and with what was kept.
#include "TestWait.h"
#include "server/base/ServerLog.h"
#include "server/table/GameTable.h"
#include "wire/Commands.h"

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::server::base;
using namespace tolvane::server::table;

TEST(HandKeeping, AHandIsAnnouncedOnlyOnceKeptAndWithTheKeptStanding)
{
    ServerLog::SetEnabled(false);
    // The same check runs on a fresh table twice: once the keeper reports the hand kept, once it
    // reports a failure.
    for (const bool keeps : {true, false}) {
        GameTable::Settings s;
        s.botDelayMs = 0;
        s.graceMs = 0;
        GameTable table(1, s, 7);
        int results = 0;
        int notices = 0;
        int finished = 0;
        // Only seat 0's packets are counted, so a kept hand shows its four results there, and a
        // refused hand shows one game-over notice.
        QObject::connect(&table, &GameTable::packetToSeat, [&](int seat, const wire::Packet& p) {
            if (seat == 0) {
                results += p.CommandCode() == wire::CmdHandResult;
                notices += p.CommandCode() == wire::CmdGameOver;
            }
        });
        QObject::connect(&table, &GameTable::handFinished,
                         [&](const GameTable::HandSummary&) { ++finished; });
        table.setResultKeeper([&](std::array<PlayerProfile, 4>& profiles,
                                  const std::array<HandScoring::SeatOutcome, 4>&) {
            EXPECT_EQ(results, 0) << "a result went out before the hand was kept";
            // Writing into profile 2 inside the keeper checks that the table takes the kept
            // profiles over: kept, seat 2 reads 123456; refused, it does not.
            profiles[2].coins = 123456; // as another server left it meanwhile
            return keeps;
        });
        table.fillEmptySeatsWithBots();
        // Waits up to 60 s for either outcome to reach seat 0.
        ASSERT_TRUE(WaitFor([&] { return results + notices > 0; }, 60000));
        if (keeps) {
            EXPECT_EQ(results, 4);
            EXPECT_EQ(finished, 1);
            EXPECT_EQ(table.profileOf(2).coins, 123456);
        } else {
            EXPECT_EQ(results, 0);
            EXPECT_EQ(notices, 1);
            EXPECT_EQ(finished, 0);
            EXPECT_TRUE(table.isOver());
            EXPECT_NE(table.profileOf(2).coins, 123456);
        }
    }
}
