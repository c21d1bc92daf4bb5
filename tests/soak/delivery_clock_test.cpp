/*
 * Checks the delivery clock the load bots use to time player updates. It sorts each delay into one
 * of BUCKETS histogram buckets with rising upper edges. A sender is registered for a player id,
 * and each report it sends is recorded. Each update a bot receives is then matched by player id
 * and exact x to a kept report, which yields a delay sample, or else counts as unmatched.
 */
#include "delivery_clock.h"

#include <gtest/gtest.h>

#include <thread>

namespace vd::bench {
namespace {

TEST(DeliveryClock, EveryDelayFallsInTheBucketWhoseUpperEdgeBoundsIt) {
    double previous_edge = 0;
    for (std::size_t b = 0; b < DeliveryClock::BUCKETS; ++b) {
        const double edge = DeliveryClock::upper_edge_ms(b);
        ASSERT_GT(edge, previous_edge) << "bucket " << b;
        previous_edge = edge;
    }
    // Values on and just beside the edges, each checked to lie between its bucket's lower and
    // upper edge within 1e-9.
    const double cases[] = {0, 0.004, 0.01, 5.555, 9.999, 10, 10.05, 19.96, 20, 99.95, 100, 100.5, 1999.5};
    for (double ms : cases) {
        const std::size_t b = DeliveryClock::bucket_of(ms);
        EXPECT_GE(DeliveryClock::upper_edge_ms(b) + 1e-9, ms) << ms;
        const double lower = b == 0 ? 0.0 : DeliveryClock::upper_edge_ms(b - 1);
        EXPECT_LE(lower, ms + 1e-9) << ms;
    }
    // Out-of-range delays clamp: negatives go to the first bucket, huge ones to the last.
    EXPECT_EQ(DeliveryClock::bucket_of(-3), 0u);
    EXPECT_EQ(DeliveryClock::bucket_of(1e9), DeliveryClock::BUCKETS - 1);
}

Json update(Json id, double x) { return Json{{"action", "player_update"}, {"player", {{"id", id}, {"name", "b"}, {"x", x}, {"y", 1.0}}}}; }

TEST(DeliveryClock, MatchesAnUpdateToItsReportAndTimesIt) {
    DeliveryClock clock(2);
    clock.add_sender(17, 0);
    clock.on_sent(0, 1200.0000001);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Only this update matches, so a single sample of at least 20 ms makes p50 and p99 equal.
    clock.on_update(update(17, 1200.0000001), 1);
    clock.on_update(update(17, 1200.0000002), 1);      // a report never sent
    clock.on_update(update("17", 1200.0000001), 1);    // the id as text is another id
    // An update with no player still counts as received, and as unmatched.
    clock.on_update(Json{{"action", "player_update"}}, 1);
    const auto s = clock.summary();
    EXPECT_EQ(s.sent, 1u);
    EXPECT_EQ(s.received, 4u);
    EXPECT_EQ(s.unmatched, 3u);
    ASSERT_EQ(s.samples, 1u);
    EXPECT_GE(s.p50_ms, 20.0);
    EXPECT_EQ(s.p99_ms, s.p50_ms);
}

TEST(DeliveryClock, KeepsTheLatestReportsOfEachPlayerAndResets) {
    DeliveryClock clock(2);
    clock.add_sender(5, 1);
    // Reports 1000 to 1099 are sent; only the latest 64, 1036 to 1099, stay matchable.
    for (int n = 0; n < 100; ++n) clock.on_sent(1, 1000 + n);
    clock.on_update(update(5, 1000), 0);  // pushed out by 64 later reports
    clock.on_update(update(5, 1099), 0);
    clock.on_update(update(5, 1036), 0);  // the oldest one kept
    auto s = clock.summary();
    EXPECT_EQ(s.samples, 2u);
    EXPECT_EQ(s.unmatched, 1u);
    clock.reset();
    s = clock.summary();
    EXPECT_EQ(s.samples + s.sent + s.received + s.unmatched, 0u);
}

}  // namespace
}  // namespace vd::bench
