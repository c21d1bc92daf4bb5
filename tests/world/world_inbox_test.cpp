#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "world/world_inbox.h"
#include "world_fixture.h"

namespace vd {
namespace {

TEST(WorldInbox, HandsMessagesOverInArrivalOrderAcrossThreads) {
    WorldInbox inbox;
    std::thread receiver([&] {
        for (int i = 0; i < 500; ++i) inbox.push(Json{{"n", i}});
    });
    std::vector<int> seen;
    while (seen.size() < 500) {
        for (const Json& m : inbox.take_all()) seen.push_back(m["n"].get<int>());
    }
    receiver.join();
    for (int i = 0; i < 500; ++i) ASSERT_EQ(seen[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(inbox.size(), 0u);
}

TEST(WorldInbox, ClosedInboxDropsEverythingAndAFullOneSaysSoOnce) {
    test::PrintedLines printed;
    WorldInbox inbox;
    for (std::size_t i = 0; i < WorldInbox::MAX_PENDING; ++i) ASSERT_TRUE(inbox.push(Json::object()));
    EXPECT_FALSE(inbox.push(Json::object()));
    EXPECT_FALSE(inbox.push(Json::object()));
    EXPECT_EQ(printed.lines.size(), 1u);
    EXPECT_EQ(inbox.take_all().size(), WorldInbox::MAX_PENDING);
    EXPECT_TRUE(inbox.push(Json::object()));

    inbox.close();
    EXPECT_TRUE(inbox.closed());
    EXPECT_EQ(inbox.size(), 0u);
    EXPECT_FALSE(inbox.push(Json{{"action", "enemy_spawn"}}));
    EXPECT_TRUE(inbox.take_all().empty());
}

}  // namespace
}  // namespace vd
