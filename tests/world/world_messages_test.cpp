/*
 * Checks the exact JSON lines that the world message helpers send through a connected GameClient
 * to a loopback server: attack payloads with and without the optional position and direction,
 * character actions that start with char_id and let extra keys replace it, and the refusal to send
 * when no char_id is set. Strings are compared whole, so key order and number formatting matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/print_line.h"
#include "loopback_server.h"
#include "network/game_client.h"
#include "network/world_messages.h"

namespace vd {
namespace {

// Installs itself as the line sink while alive, so the warning printed by send_character_action
// can be checked.
struct CapturedLines {
    std::vector<std::string> lines;
    CapturedLines() {
        set_line_sink([](std::string_view line, void* self) {
            static_cast<CapturedLines*>(self)->lines.emplace_back(line);
        }, this);
    }
    ~CapturedLines() { set_line_sink(nullptr, nullptr); }
};

TEST(WorldMessages, AttackCarriesTheTargetIdExactlyAndKeysInOrder) {
    test::SingleClientServer server;
    GameClient client("127.0.0.1", server.port());
    client.connect();
    send_attack(client, Json("e17"), std::make_pair(1203LL, 895LL), std::string("left"));
    send_attack(client, Json(17), std::make_pair(-4LL, 0LL), std::string("right"));
    // Absent position and direction are left out of the payload, not sent as null.
    send_attack(client, Json(5), std::nullopt, std::nullopt);
    const auto lines = server.wait_for_lines(3);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], R"({"action":"attack","data":{"target_id":"e17","position":[1203,895],"direction":"left"}})");
    EXPECT_EQ(lines[1], R"({"action":"attack","data":{"target_id":17,"position":[-4,0],"direction":"right"}})");
    EXPECT_EQ(lines[2], R"({"action":"attack","data":{"target_id":5}})");
}

TEST(WorldMessages, CharacterActionStartsWithCharIdAndLetsExtraKeysReplaceIt) {
    test::SingleClientServer server;
    GameClient client("127.0.0.1", server.port());
    client.connect();
    client.set_char_id(Json(42));
    send_character_action(client, "loot", Json{{"target_id", "chest-1"}});
    send_character_action(client, "wave");
    // The extra char_id 7 overrides the client's 42 in place, so char_id stays the first key.
    send_character_action(client, "loot", Json{{"target_id", 3}, {"char_id", 7}});
    const auto lines = server.wait_for_lines(3);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], R"({"action":"loot","data":{"char_id":42,"target_id":"chest-1"}})");
    EXPECT_EQ(lines[1], R"({"action":"wave","data":{"char_id":42}})");
    EXPECT_EQ(lines[2], R"({"action":"loot","data":{"char_id":7,"target_id":3}})");
}

TEST(WorldMessages, CharacterActionWithoutCharIdSendsNothing) {
    test::SingleClientServer server;
    GameClient client("127.0.0.1", server.port());
    client.connect();
    CapturedLines printed;
    send_character_action(client, "loot", Json{{"target_id", 1}});
    EXPECT_TRUE(server.settled_lines(client).empty());
    ASSERT_EQ(printed.lines.size(), 1u);
    EXPECT_EQ(printed.lines[0], "[!] Missing client.char_id, cannot send action");
}

}  // namespace
}  // namespace vd
