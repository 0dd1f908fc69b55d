// The pieces under the server's event loop: the deadline queue and the latency histogram.
#include "TestWait.h"
#include "server/base/LatencyHistogram.h"
#include "server/loop/DeadlineQueue.h"

#include <gtest/gtest.h>
#include <vector>

using namespace tolvane;
using namespace tolvane::server::loop;
using namespace tolvane::server::base;

TEST(DeadlineQueue, RunsArmedDeadlinesInTimeOrderAndForgetsStoppedOnes)
{
    DeadlineQueue q;
    std::vector<int> fired;
    std::vector<int> ids;
    for (int i = 0; i < 5; ++i)
        ids.push_back(q.add([&fired, i] { fired.push_back(i); }));
    // Far enough apart that a slow machine does not reorder them while they are armed.
    q.start(ids[0], 600);
    q.start(ids[1], 200);
    q.start(ids[2], 400);
    q.start(ids[3], 100);
    q.start(ids[3], 800); // re-armed: runs once, at the later time
    q.start(ids[4], 300);
    q.stop(ids[4]);
    EXPECT_FALSE(q.isActive(ids[4]));
    EXPECT_EQ(q.remainingMs(ids[4]), -1);
    EXPECT_GT(q.remainingMs(ids[3]), 0);
    ASSERT_TRUE(WaitFor([&] { return fired.size() >= 4; }));
    EXPECT_EQ(fired, (std::vector<int>{1, 2, 0, 3}));
    for (const int id : ids)
        q.release(id);
}

// Like a timer of 0 ms: what a deadline arms for now runs after it returns, on a later turn of
// the loop, and a deadline may stop or re-arm itself from its own call.
TEST(DeadlineQueue, WhatACallbackArmsForNowRunsAfterIt)
{
    DeadlineQueue q;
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
    ASSERT_TRUE(WaitFor([&] { return again == 3 && !q.isActive(second); }));
    EXPECT_EQ(order, (std::vector<int>{1, -1, 2, 1, -1, 2, 1, -1, 2}));
    q.release(first);
    q.release(second);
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
