#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "network/parsed_size.h"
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

// Messages of many short strings are far larger parsed than as lines: the inbox charges their parsed
// size, so a few hundred such messages fill it although their lines would sum to a fraction of the cap.
TEST(WorldInbox, TheByteCapChargesTheParsedSize) {
    test::PrintedLines printed;
    const std::string line = "{\"action\":\"enemy_update\",\"data\":[" + [] {
        std::string items;
        for (int i = 0; i < 100000; ++i) items += i ? ",\"\"" : "\"\"";
        return items;
    }() + "]}";
    const Json message = Json::parse(line);
    const std::size_t parsed = ParsedSize::of(message);
    EXPECT_GT(parsed, 15 * line.size()) << "a line of short strings parses into many times its length";
    EXPECT_LT(parsed, 40 * line.size());

    WorldInbox inbox;
    const std::size_t fit = WorldInbox::MAX_PENDING_BYTES / parsed;
    std::size_t taken = 0;
    while (taken <= 2 * fit && inbox.push(message)) ++taken;  // (a count cap alone would take 20000)
    EXPECT_EQ(taken, fit);
    EXPECT_LT(taken * line.size(), WorldInbox::MAX_PENDING_BYTES / 10);  // the lines alone would fit ten times over
    EXPECT_LE(inbox.bytes(), WorldInbox::MAX_PENDING_BYTES);
    EXPECT_EQ(printed.count("[!] Too many unhandled server messages; dropping new ones"), 1);
    // Small messages still fit once the frame has taken the big ones.
    EXPECT_EQ(inbox.take_all().size(), taken);
    EXPECT_EQ(inbox.bytes(), 0u);
    EXPECT_TRUE(inbox.push(Json{{"action", "enemy_spawn"}}));
}

}  // namespace
}  // namespace vd
