// The pieces under the server's event loop: the clocks, their deadlines and the latency
// histogram.
#include "TestWait.h"
#include "server/base/LatencyHistogram.h"
#include "server/loop/Deadline.h"
#include "server/loop/DeadlineQueue.h"
#include "server/loop/OneShot.h"
#include "server/loop/SimulatedClock.h"

#include <gtest/gtest.h>
#include <vector>

using namespace tolvane;
using namespace tolvane::server::loop;
using namespace tolvane::server::base;


// On simulated time: order, re-arming and stopping, with nothing left to a slow machine.
TEST(DeadlineQueue, RunsArmedDeadlinesInTimeOrderAndForgetsStoppedOnes)
{
    SimulatedClock clock;
    DeadlineQueue& q = clock.deadlines();
    std::vector<int> fired;
    std::vector<int> ids;
    for (int i = 0; i < 5; ++i)
        ids.push_back(q.add([&fired, i] { fired.push_back(i); }));
    q.start(ids[0], 600);
    q.start(ids[1], 200);
    q.start(ids[2], 400);
    q.start(ids[3], 100);
    q.start(ids[3], 800); // re-armed: runs once, at the later time
    q.start(ids[4], 300);
    q.stop(ids[4]);
    EXPECT_FALSE(q.isActive(ids[4]));
    EXPECT_EQ(q.remainingMs(ids[4]), -1);
    EXPECT_EQ(q.remainingMs(ids[3]), 800);
    clock.advance(399);
    EXPECT_EQ(fired, (std::vector<int>{1}));
    EXPECT_EQ(q.remainingMs(ids[2]), 1);
    clock.advance(1);
    EXPECT_EQ(fired, (std::vector<int>{1, 2}));
    clock.advance(10000);
    EXPECT_EQ(fired, (std::vector<int>{1, 2, 0, 3}));
    EXPECT_EQ(clock.untilNextMs(), -1);
    for (const int id : ids)
        q.release(id);
}

// The steady clock wakes the queue in real time, in the same order.
TEST(DeadlineQueue, OnTheSteadyClockRunsFromTheEventLoop)
{
    std::vector<int> fired;
    Deadline late(Clock::Steady(), [&] { fired.push_back(2); });
    Deadline early(Clock::Steady(), [&] { fired.push_back(1); });
    late.start(60);
    early.start(20);
    EXPECT_TRUE(fired.empty());
    EXPECT_GT(late.remainingTime(), 0);
    ASSERT_TRUE(WaitFor([&] { return fired.size() == 2; }));
    EXPECT_EQ(fired, (std::vector<int>{1, 2}));
    EXPECT_FALSE(late.isActive());
}

// Like a timer of 0 ms: what a deadline arms for now runs after it returns, on a later turn of
// the loop, and a deadline may stop or re-arm itself from its own call.
TEST(DeadlineQueue, WhatACallbackArmsForNowRunsAfterIt)
{
    SimulatedClock clock;
    DeadlineQueue& q = clock.deadlines();
    std::vector<int> order;
    int again = 0;
    const int second = q.add([&] { order.push_back(2); });
    int first = -1;
    first = q.add([&] {
        order.push_back(1);
        q.start(second, 0);
        if (++again < 3)
            q.start(first, 0);
        order.push_back(-1); // the end of this call
    });
    q.start(first, 0);
    EXPECT_TRUE(order.empty()) << "ran within start()";
    ASSERT_TRUE(WaitFor([&] { return again == 3 && !q.isActive(second); }));
    EXPECT_EQ(order, (std::vector<int>{1, -1, 2, 1, -1, 2, 1, -1, 2}));
    q.release(first);
    q.release(second);
}

// advance() runs each deadline at its own time, those that callbacks arm on the way included,
// and stops at the time asked for.
TEST(SimulatedClock, AdvanceRunsWhatFallsDueInOrderAtItsOwnTime)
{
    SimulatedClock clock(1000);
    std::vector<std::pair<int, qint64>> ran; // which, and the time it read
    Deadline tick(clock);
    int ticks = 0;
    tick.onExpiry([&] {
        ran.push_back({0, clock.nowMs()});
        if (++ticks < 4)
            tick.start(300); // a heartbeat: re-armed from its own call
    });
    Deadline once(clock, [&] { ran.push_back({1, clock.nowMs()}); });
    Deadline chained(clock, [&] { ran.push_back({2, clock.nowMs()}); });
    Deadline arming(clock, [&] {
        ran.push_back({3, clock.nowMs()});
        chained.start(0); // due at once: runs within the same advance
    });
    tick.start(300);
    once.start(450);
    arming.start(450);
    clock.advance(1000);
    EXPECT_EQ(clock.nowMs(), 2000);
    const std::vector<std::pair<int, qint64>> expected = {{0, 1300}, {1, 1450}, {3, 1450},
                                                          {2, 1450}, {0, 1600}, {0, 1900}};
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(clock.untilNextMs(), 200);
    EXPECT_EQ(tick.remainingTime(), 200);
    clock.advance(199);
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(clock.advanceUntil([&] { return ticks == 4; }, 1000));
    EXPECT_EQ(clock.nowMs(), 2200) << "advanceUntil went past the deadline that did it";
    EXPECT_FALSE(clock.advanceUntil([] { return false; }, 1000)) << "nothing is armed";
    EXPECT_EQ(clock.nowMs(), 2200);
}

// A pump inside another would run later deadlines before the outer callback has returned.
TEST(SimulatedClockDeathTest, AdvanceFromACallbackStopsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SimulatedClock clock;
    Deadline nested(clock, [&] { clock.advance(10); });
    nested.start(5);
    EXPECT_DEATH(clock.advance(5), "from within a deadline");
}

// What a deadline owned by an object does: it runs once and goes, or goes with its object.
TEST(SimulatedClock, AOneShotGoesWithItsContext)
{
    SimulatedClock clock;
    int ran = 0;
    QObject kept;
    auto* gone = new QObject;
    OneShot::Start(clock, 100, &kept, [&] { ++ran; });
    OneShot::Start(clock, 100, gone, [&] { ran += 10; });
    EXPECT_EQ(kept.children().size(), 1);
    delete gone;
    clock.advance(100);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(kept.children().isEmpty()) << "the one-shot stayed after it ran";
    EXPECT_EQ(clock.untilNextMs(), -1);
}

TEST(LatencyHistogram, BucketsCoverEveryValueOnceAndQuantilesStayClose)
{
    for (std::int64_t v = 0; v < 300000; v += 1 + v / 50) {
        const int b = LatencyHistogram::BucketOf(v);
        ASSERT_LE(LatencyHistogram::LowestOf(b), v) << v;
        ASSERT_GT(LatencyHistogram::LowestOf(b + 1), v) << v;
    }
    EXPECT_EQ(LatencyHistogram::BucketOf(std::int64_t(1) << 40), LatencyHistogram::Buckets - 1);

    LatencyHistogram h;
    EXPECT_EQ(h.quantile(0.5), 0);
    for (int v = 1; v <= 10000; ++v)
        h.record(v);
    h.record(-5); // a clock step back counts as nothing
    struct Case {
        double q;
        double expected;
    };
    for (const Case c : {Case{0.5, 5000}, Case{0.99, 9900}, Case{0.01, 100}, Case{1.0, 10000}}) {
        EXPECT_NEAR(h.quantile(c.q), c.expected, c.expected * 0.04) << c.q;
    }
    EXPECT_EQ(h.count(), 10001u);
    EXPECT_EQ(h.max(), 10000);
    h.clear();
    EXPECT_EQ(h.count(), 0u);
}
