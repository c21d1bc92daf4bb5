/*
 * Checks the game loop end to end against a local one-client test server: the fixture connects a
 * GameClient, gives it character id 42 and a matching test player, then builds a GameLoop on a
 * test map either bare (build) or with its start of play run (start). Tests drive the loop's inner
 * steps directly instead of its frame loop: _update_all with fixed time steps, _handle_events with
 * events pushed onto the SDL queue, _draw_all, _run_frame, handle_server_message and
 * _apply_server_messages. Results are read from the JSON lines the server received, from printed
 * lines caught by PrintedLines, from pixels of the world or window surface, or from loop and
 * player state. Server line counts are cumulative over a test, so each test first waits for the
 * lines already due before it compares later counts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chat/chat.h"
#include "common/tmx_error.h"
#include "core/clock.h"
#include "core/config.h"
#include "entities/client_enemy_manager.h"
#include "entities/damage_number.h"
#include "entities/networked_players.h"
#include "gfx/raster.h"
#include "gfx/window.h"
#include "hud/vitals_hud.h"
#include "ingame/countdown_popup.h"
#include "ingame/game_menu.h"
#include "ingame/inventory_window.h"
#include "network/game_client.h"
#include "player/player.h"
#include "world/game_loop.h"
#include "world/notice.h"
#include "world/npc_sets.h"
#include "world/world_inbox.h"
#include "world_fixture.h"
#include "support/synthetic_events.h"

namespace vd {
namespace {

using test::key_down;
using test::left_click;

using test::PrintedLines;

// ---------------------------------------------------------------------------------------------

class GameLoopTest : public ::testing::Test {
protected:
    // Media is prepared before anything else, and the connection is opened before any loop is
    // built, because building a loop already sends get_inventory over it.
    void SetUp() override {
        test::ensure_media();
        client.connect();
        // Character id 42 is the same id as the test player's; the map_snapshot case relies on
        // this match to leave the local character out of the networked players.
        client.set_char_id(Json(42));
        player = test::make_player(42);
    }
    // The loop is destroyed first, while the connection it was built on is still open, and only
    // then is the connection closed.
    void TearDown() override {
        game.reset();
        client.close();
    }

    // Building sends get_inventory, so after build the server holds exactly one line; an
    // unreadable or absent map makes the constructor throw TmxError and leaves game unchanged.
    GameLoop& build(const std::string& map = "world_test.tmx") {
        game = std::make_unique<GameLoop>(client, player, map);
        return *game;
    }
    // Builds the loop and runs its start of play as loop() does, without the frame loop.
    GameLoop& start(Window& window) {
        build();
        // In the first test, start alone produces three lines in all: get_inventory,
        // request_map_state and the first update_state.
        game->_setup_loop_variables(window.surface());
        game->_start_play();
        return *game;
    }
    // Every message the server has received, once the stream has settled.
    std::vector<Json> received() { return server.settled_messages(client); }
    std::vector<std::string> received_actions() {
        std::vector<std::string> out;
        // value with a default yields an empty string for a message that has no action, instead of
        // throwing.
        for (const Json& m : received()) out.push_back(m.value("action", ""));
        return out;
    }

    // Members are built in declaration order: the map tree exists before anything reads maps, and
    // the server exists before client, whose initializer asks it for its port.
    test::MapTree tree;
    test::SingleClientServer server;
    // Declared after server on purpose, since its initializer calls server.port(); swapping the
    // two would read the port of an unconstructed server.
    GameClient client{"127.0.0.1", server.port()};
    std::shared_ptr<Player> player;
    // Null until build or start; TearDown resets it before the client closes.
    std::unique_ptr<GameLoop> game;
};

// Builds a full idle enemy record at 30 of 30 health. The id is a Json so that tests can use a
// number (7) or a string ("e17"); the dispatcher compares ids by JSON type, as the attack_ok case
// with "7" shows.
Json enemy_record(const Json& id, double x, double y) {
    return Json{{"id", id}, {"name", "Slime"}, {"x", x}, {"y", y}, {"state", "idle"}, {"health", 30},
                {"max_health", 30}};
}

// SDL_PushEvent takes a non-const pointer and copies the event into its queue, so a local copy is
// all that is needed to pass a const event.
void push(const SDL_Event& e) {
    SDL_Event copy = e;
    SDL_PushEvent(&copy);
}

// ---------------------------------------------------------------------------------------------
// Start of play and the position report

TEST_F(GameLoopTest, StartOfPlaySendsInventoryThenMapStateThenPosition) {
    Window window(800, 600, false, "test");
    start(window);
    // Waits until three lines have arrived; fewer would fail the size check rather than hang.
    const std::vector<std::string> lines = server.wait_for_lines(3);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], R"({"action":"get_inventory","data":{}})");
    EXPECT_EQ(lines[1], R"({"action":"request_map_state"})");
    // The map is not in the map table: it reports the default map id.
    EXPECT_EQ(lines[2], R"({"action":"update_state","data":{"position":[1200,895],"direction":"right","map_id":100001}})");
    // The loop keeps the default id it reported, not one from the map table.
    EXPECT_EQ(game->stay().current_map_id, 100001);
}

TEST_F(GameLoopTest, PositionIsReportedOnlyOnChangeAndAtMostEveryTenthOfASecond) {
    Window window(800, 600, false, "test");
    start(window);
    ASSERT_EQ(server.wait_for_lines(3).size(), 3u);
    // Frame time of 16 ms; seven frames make 0.112 s, the first step past the 0.1 s spacing.
    const double dt = 0.016;

    // About 0.1 s after the start one report goes out although nothing moved.
    for (int frame = 0; frame < 6; ++frame) game->_update_all(dt);  // 0.096 s
    // settled_lines waits for the stream to go quiet, so a report sent too early would show here
    // as a fourth line.
    EXPECT_EQ(server.settled_lines(client).size(), 3u);
    game->_update_all(dt);  // 0.112 s
    // The seventh frame crosses 0.1 s and the unchanged position still goes out once.
    ASSERT_EQ(server.wait_for_lines(4).size(), 4u);

    // Standing still sends nothing more, however long.
    for (int frame = 0; frame < 60; ++frame) game->_update_all(dt);
    EXPECT_EQ(server.settled_lines(client).size(), 4u);

    // The first move after the pause is reported in the very frame it happens.
    player->x += 3.5;
    game->_update_all(dt);
    auto lines = server.wait_for_lines(5);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(Json::parse(lines[4])["data"]["position"], Json::parse("[1203.5, 895]"));

    // Moving on: the next report waits until 0.1 s have passed since the last one.
    for (int frame = 0; frame < 6; ++frame) {
        player->x += 1;
        game->_update_all(dt);
    }
    // Six moving frames add only 0.096 s since the last report, so none of those moves is sent
    // yet.
    EXPECT_EQ(server.settled_lines(client).size(), 5u);
    player->x += 1;
    game->_update_all(dt);
    lines = server.wait_for_lines(6);
    ASSERT_EQ(lines.size(), 6u);
    // The report carries the newest position, not the first unsent one: 1203.5 + 6 + 1 = 1210.5.
    EXPECT_EQ(Json::parse(lines[5])["data"]["position"][0], 1210.5);

    // A turn on the spot counts as a change.
    for (int frame = 0; frame < 7; ++frame) game->_update_all(dt);
    // Seven frames with no change pass the time limit but send nothing, since nothing changed.
    EXPECT_EQ(server.settled_lines(client).size(), 6u);
    player->direction = "left";
    game->_update_all(dt);
    lines = server.wait_for_lines(7);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(Json::parse(lines[6])["data"]["direction"], "left");
}

// ---------------------------------------------------------------------------------------------
// The dispatcher

struct DispatchCase {
    const char* name;
    Json message;
    // An empty list means the case must print nothing at all.
    std::vector<std::string> expected_lines;  // must all appear
    // Runs after the message is applied, to check loop and player state.
    std::function<void(GameLoop&, Player&)> check;
};

TEST_F(GameLoopTest, DispatcherAppliesEachMessageAsItsRuleSays) {
    build();
    // One enemy has a numeric id and one a string id, so cases can address each JSON type.
    game->stay().enemy_manager->add_enemy(enemy_record(7, 1300, 900));
    game->stay().enemy_manager->add_enemy(enemy_record("e17", 1500, 880));
    ASSERT_EQ(server.wait_for_lines(1).size(), 1u);  // get_inventory

    // All cases run on one loop in list order, so each check sees what earlier cases left: enemy 7
    // dies before a later attack_ok looks for it, the damage-number count grows from 0 to 1 to 2,
    // and the enemy count goes 2, 1, 1, 2.
    const std::vector<DispatchCase> cases = {
        {"error report of an inventory action",
         Json{{"action", "item_moved"}, {"status", "error"}, {"message", "Slot is taken"}},
         {"[Server Error] Slot is taken"},
         [](GameLoop&, Player&) {}},
        {"error report whose text would drive the terminal",
         Json{{"action", "item_moved"}, {"status", "error"}, {"message", "Slot\x1b[2J\ntaken\x7f"}},
         {"[Server Error] Slot?[2J?taken?"},
         [](GameLoop&, Player&) {}},
        {"error report without text", Json{{"action", "attack_ok"}, {"status", "error"}}, {"[Server Error] Unknown error"},
         [](GameLoop& g, Player&) { EXPECT_TRUE(g.stay().damage_numbers.empty()); }},
        {"enemy_death with id 0 is ignored", Json{{"action", "enemy_death"}, {"data", {{"id", 0}}}}, {},
         [](GameLoop& g, Player&) { EXPECT_EQ(g.stay().enemy_manager->enemies.size(), 2u); }},
        {"enemy_death without data", Json{{"action", "enemy_death"}}, {},
         [](GameLoop& g, Player&) { EXPECT_EQ(g.stay().enemy_manager->enemies.size(), 2u); }},
        {"attack_ok for a known enemy adds a number above it",
         Json{{"action", "attack_ok"}, {"data", {{"enemy_id", 7}, {"damage", 40}}}},
         {"[Combat] Hit enemy 7 for 40 damage!"},
         [](GameLoop& g, Player&) {
             // Enemy 7 stands at (1300, 900); its number is placed 30 pixels above, at (1300,
             // 870).
             ASSERT_EQ(g.stay().damage_numbers.size(), 1u);
             EXPECT_DOUBLE_EQ(g.stay().damage_numbers[0].x, 1300);
             EXPECT_DOUBLE_EQ(g.stay().damage_numbers[0].y, 870);
             EXPECT_FALSE(g.stay().damage_numbers[0].is_player);
         }},
        {"attack_ok with the id in the other JSON type finds nothing",
         Json{{"action", "attack_ok"}, {"data", {{"enemy_id", "7"}, {"damage", 5}}}},
         {"[Combat] Hit enemy 7 for 5 damage!"},
         [](GameLoop& g, Player&) { EXPECT_EQ(g.stay().damage_numbers.size(), 1u); }},
        {"enemy_death removes the enemy", Json{{"action", "enemy_death"}, {"data", {{"id", 7}}}},
         {"[DEBUG] enemy_death received for ID: 7"},
         [](GameLoop& g, Player&) { EXPECT_EQ(g.stay().enemy_manager->enemies.size(), 1u); }},
        {"attack_ok for an enemy that died prints the hit and shows no number",
         Json{{"action", "attack_ok"}, {"data", {{"enemy_id", 7}, {"damage", 40}}}},
         {"[Combat] Hit enemy 7 for 40 damage!"},
         [](GameLoop& g, Player&) { EXPECT_EQ(g.stay().damage_numbers.size(), 1u); }},
        {"attack_ok without fields", Json{{"action", "attack_ok"}}, {"[Combat] Hit enemy None for None damage!"},
         [](GameLoop& g, Player&) { EXPECT_EQ(g.stay().damage_numbers.size(), 1u); }},
        {"player_damaged for 12", Json{{"action", "player_damaged"}, {"data", {{"damage", 12}, {"enemy_name", "Slime"}}}},
         {"[Combat] Slime hit you for 12 damage!"},
         [](GameLoop& g, Player& p) {
             // Twelve damage leaves 38, so the test player starts at 50; the stats HP entry
             // follows current_hp.
             EXPECT_DOUBLE_EQ(p.current_hp, 38);
             EXPECT_EQ(p.stats["HP"], 38);
             ASSERT_EQ(g.stay().damage_numbers.size(), 2u);
             EXPECT_TRUE(g.stay().damage_numbers[1].is_player);
             // The player stands at (1200, 895); as with enemies, the number sits 30 pixels above,
             // at (1200, 865).
             EXPECT_DOUBLE_EQ(g.stay().damage_numbers[1].x, 1200);
             EXPECT_DOUBLE_EQ(g.stay().damage_numbers[1].y, 865);
         }},
        {"player_damaged without a number changes nothing",
         Json{{"action", "player_damaged"}, {"data", {{"damage", "lots"}}}},
         {"[Combat] Enemy hit you for lots damage!"},
         [](GameLoop& g, Player& p) {
             // Non-numeric damage is printed as given but changes neither the hit points nor the
             // damage numbers.
             EXPECT_DOUBLE_EQ(p.current_hp, 38);
             EXPECT_EQ(g.stay().damage_numbers.size(), 2u);
         }},
        {"enemy_update passes every record on", Json{{"action", "enemy_update"}, {"data", Json::array({{{"id", "e17"}, {"health", 3}}, {{"id", 99}, {"x", 5}}})}},
         {"[Warning] Received update for unknown enemy 99, ignoring"},
         [](GameLoop& g, Player&) { EXPECT_EQ(g.stay().enemy_manager->enemies.size(), 1u); }},
        {"enemy_update with an empty array", Json{{"action", "enemy_update"}, {"data", Json::array()}}, {},
         [](GameLoop& g, Player&) { EXPECT_EQ(g.stay().enemy_manager->enemies.size(), 1u); }},
        {"enemy_spawn adds the enemy", Json{{"action", "enemy_spawn"}, {"data", enemy_record(8, 100, 100)}},
         {"[DEBUG] enemy_spawn received: Slime (ID: 8)"},
         [](GameLoop& g, Player&) { EXPECT_EQ(g.stay().enemy_manager->enemies.size(), 2u); }},
        {"enemy_spawn without data", Json{{"action", "enemy_spawn"}}, {},
         [](GameLoop& g, Player&) { EXPECT_EQ(g.stay().enemy_manager->enemies.size(), 2u); }},
        {"character_update without character", Json{{"action", "character_update"}}, {},
         [](GameLoop&, Player& p) { EXPECT_EQ(p.stats["HP"], 38); }},
        {"character_update without stats empties them", Json{{"action", "character_update"}, {"character", {{"name", "T"}}}},
         {"[GameLoop] Character stats updated"},
         [](GameLoop&, Player& p) { EXPECT_EQ(p.stats, Json::object()); }},
        {"character_update with stats", Json{{"action", "character_update"}, {"character", {{"stats", {{"SPD", 4}}}}}},
         {"[GameLoop] Character stats updated"},
         [](GameLoop&, Player& p) {
             EXPECT_EQ(p.stats["SPD"], 4);
             EXPECT_DOUBLE_EQ(p.speed, 1.0);  // movement values are not recomputed
         }},
        {"map_snapshot without players", Json{{"action", "map_snapshot"}},
         {"[DEBUG] Received map_snapshot with 0 players: []", "[DEBUG] Current networked players: []"},
         [](GameLoop&, Player&) {}},
        {"map_snapshot leaves out the local character",
         Json{{"action", "map_snapshot"}, {"players", Json::array({{{"id", 42}, {"x", 1}, {"y", 2}}, {{"id", 5}, {"x", 300}, {"y", 400}, {"name", "Bo"}}})}},
         {"[DEBUG] Current networked players: [5]"},
         [](GameLoop& g, Player&) { EXPECT_EQ(g.stay().networked_players->other_players.size(), 1u); }},
        {"player_spawn without player", Json{{"action", "player_spawn"}}, {"[WARNING] player_spawn received with no player data"},
         [](GameLoop& g, Player&) { EXPECT_EQ(g.stay().networked_players->other_players.size(), 1u); }},
        {"player_update with an empty player", Json{{"action", "player_update"}, {"player", Json::object()}},
         {"[WARNING] player_update received with no player data"}, [](GameLoop&, Player&) {}},
        {"player_spawn adds a player", Json{{"action", "player_spawn"}, {"player", {{"id", 6}, {"x", 10}, {"y", 20}}}},
         {"[DEBUG] Networked players after spawn: [5,6]"},
         [](GameLoop& g, Player&) { EXPECT_EQ(g.stay().networked_players->other_players.size(), 2u); }},
        {"player_despawn without char_id", Json{{"action", "player_despawn"}, {"char_id", nullptr}},
         {"[WARNING] player_despawn received with no char_id"}, [](GameLoop&, Player&) {}},
        {"player_despawn with char_id 0 is handed on", Json{{"action", "player_despawn"}, {"char_id", 0}},
         {"[DEBUG] Networked players after despawn: [5,6]"}, [](GameLoop&, Player&) {}},
        {"player_despawn removes the player", Json{{"action", "player_despawn"}, {"char_id", 5}},
         {"[DEBUG] Networked players after despawn: [6]"}, [](GameLoop&, Player&) {}},
        {"item_dropped_from_enemy with the window closed",
         Json{{"action", "item_dropped_from_enemy"}, {"data", {{"item", {{"seed_data", {{"name", "Iron Sword"}}}}}}}},
         {"[Loot] You received Iron Sword from Enemy!"}, [](GameLoop&, Player&) {}},
        {"item_dropped_from_enemy without item", Json{{"action", "item_dropped_from_enemy"}, {"data", {{"enemy_name", "Bat"}}}},
         {"[Loot] You received Item from Bat!"}, [](GameLoop&, Player&) {}},
        {"inventory_full without data shows the default text in red", Json{{"action", "inventory_full"}},
         {"[!] Inventory is full!"},
         [](GameLoop& g, Player&) {
             // With no data the notice shows the default text; its red colour and three-second
             // life are checked by the test at the end.
             EXPECT_TRUE(g.notice.visible());
             EXPECT_EQ(g.notice.text, "Inventory is full!");
         }},
        {"inventory_full with a text", Json{{"action", "inventory_full"}, {"data", {{"message", "Bag full"}}}},
         {"[!] Bag full"}, [](GameLoop& g, Player&) { EXPECT_EQ(g.notice.text, "Bag full"); }},
        {"server_debug_hitbox stores the report",
         Json{{"action", "server_debug_hitbox"}, {"data", {{"attack_rect", {{"x", 1}, {"y", 2}, {"w", 3}, {"h", 4}}}}}},
         {"[CLIENT_DEBUG] Received server_debug_hitbox message",
          R"([CLIENT_DEBUG] Server hitbox data: attack_rect={"x":1,"y":2,"w":3,"h":4}, enemy_rect=None)"},
         [](GameLoop&, Player& p) { EXPECT_EQ(p.server_debug_data["attack_rect"]["w"], 3); }},
        {"a screen's reply during play", Json{{"action", "character_list"}, {"characters", Json::array()}},
         {"[DEBUG] Unknown server action received: character_list"}, [](GameLoop&, Player&) {}},
        {"a message without action", Json{{"data", 1}}, {"[DEBUG] Unknown server action received: None"},
         [](GameLoop&, Player&) {}},
    };

    for (const DispatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Made fresh in each pass, so it catches only what the current case prints.
        PrintedLines printed;
        game->handle_server_message(c.message);
        for (const std::string& line : c.expected_lines) EXPECT_TRUE(printed.contains(line)) << "missing: " << line;
        // gtest streams the message only when the check fails, so front() is never called on an
        // empty list.
        if (c.expected_lines.empty()) {
            EXPECT_TRUE(printed.lines.empty()) << printed.lines.front();
        }
        c.check(*game, *player);
    }
    // Nothing above made the dispatcher send: the error reply never reached the inventory window.
    EXPECT_EQ(server.settled_lines(client).size(), 1u);
}

TEST_F(GameLoopTest, InventoryRepliesReachTheWindowAndLootRefreshesAnOpenWindow) {
    build();
    ASSERT_EQ(server.wait_for_lines(1).size(), 1u);
    PrintedLines printed;
    // An empty item list loads and reports zero items.
    game->handle_server_message(Json{{"action", "inventory_data"}, {"data", {{"items", Json::array()}}}});
    EXPECT_TRUE(printed.contains("[Inventory] Loaded 0 items"));
    // Success replies of inventory actions go to the inventory window, which answers by asking the
    // server again; that is the second line.
    game->handle_server_message(Json{{"action", "item_moved"}});  // asks for the inventory again
    ASSERT_EQ(server.wait_for_lines(2).size(), 2u);

    // Unlike the closed-window case in the dispatcher test, an open window makes a loot message
    // request a fresh inventory.
    game->inventory_window->is_open = true;
    game->handle_server_message(Json{{"action", "item_dropped_from_enemy"}, {"data", Json::object()}});
    const auto lines = server.wait_for_lines(3);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(Json::parse(lines[2])["action"], "get_inventory");
}

TEST_F(GameLoopTest, ServerMessagesWaitForTheFrameAndAreAppliedInArrivalOrder) {
    build();
    ASSERT_EQ(server.wait_for_lines(1).size(), 1u);
    // Spawn, update, death and spawn again: applied out of order, enemy 3 could survive or the
    // update could miss it.
    server.send_line(R"({"action":"enemy_spawn","data":{"id":3,"name":"Bat","x":10,"y":20}})");
    server.send_line(R"({"action":"enemy_update","data":[{"id":3,"x":50}]})");
    server.send_line(R"({"action":"enemy_death","data":{"id":3}})");
    server.send_line(R"({"action":"enemy_spawn","data":{"id":4,"name":"Rat","x":10,"y":20}})");
    // The receive thread only queues: nothing changes until the main thread applies them.
    const Uint64 until = SDL_GetTicks64() + 30000;
    while (client.queued_messages() < 4 && SDL_GetTicks64() < until) SDL_Delay(5);
    ASSERT_EQ(client.queued_messages(), 4u) << "the four messages did not reach the queue";
    // Queued messages have not touched the world yet; only the main thread's apply step does that.
    EXPECT_TRUE(game->stay().enemy_manager->enemies.empty());

    PrintedLines printed;
    // Applies the whole queue in one call, in arrival order.
    game->_apply_server_messages();
    // Enemy 3 spawned and died, so only enemy 4 remains.
    ASSERT_EQ(game->stay().enemy_manager->enemies.size(), 1u);
    const std::vector<std::string> expected_order = {"[DEBUG] enemy_spawn received: Bat (ID: 3)",
                                                     "[DEBUG] enemy_death received for ID: 3",
                                                     "[DEBUG] enemy_spawn received: Rat (ID: 4)"};
    // Checks that the three lines occur in this order within the printed output; other lines, such
    // as those of the update, may lie between them.
    std::size_t at = 0;
    for (const std::string& line : printed.lines)
        if (at < expected_order.size() && line == expected_order[at]) ++at;
    EXPECT_EQ(at, expected_order.size());
}

TEST_F(GameLoopTest, HandlerOutlivesTheLoopSafely) {
    build();
    // The connection keeps a handler that refers to the loop's inbox after the loop is gone; a
    // message arriving later must not reach the destroyed loop.
    game.reset();  // the handler stays installed on the connection
    server.send_line(R"({"action":"enemy_spawn","data":{"id":3,"name":"Bat","x":10,"y":20}})");
    // Waits up to about 5 s for the message to reach the client's queue.
    for (int i = 0; i < 1000 && client.queued_messages() < 1; ++i) SDL_Delay(5);
    EXPECT_GE(client.queued_messages(), 1u);  // reached the queue; the closed inbox dropped it
}

// ---------------------------------------------------------------------------------------------
// Map, backdrop, portals

TEST_F(GameLoopTest, PortalsAreTheObjectsNamedPortalInAnyCase) {
    GameLoop& g = build();
    // Only objects named portal, in any letter case, become entries; the map holds three.
    const std::vector<PortalEntry> portals = g.stay().load_portals();
    ASSERT_EQ(portals.size(), 3u);
    EXPECT_DOUBLE_EQ(portals[0].x, 132);  // 64x64 at (100, 200)
    EXPECT_DOUBLE_EQ(portals[0].y, 232);
    // The radius is the object's own value, read from the map.
    EXPECT_DOUBLE_EQ(portals[0].radius, 0.2);
    EXPECT_EQ(PortalManager::drawn_radius(portals[0]), 60);
    EXPECT_DOUBLE_EQ(portals[1].x, 500);  // a point is its own centre
    EXPECT_DOUBLE_EQ(portals[1].y, 300);
    EXPECT_DOUBLE_EQ(portals[1].radius, 0.5);
    EXPECT_DOUBLE_EQ(portals[2].x, 1005);
    EXPECT_DOUBLE_EQ(portals[2].y, 50);
    EXPECT_DOUBLE_EQ(portals[2].radius, 0.1);  // saved as text
    // The portal manager holds the same three entries as load_portals returned.
    EXPECT_EQ(g.stay().portal_manager->portals.size(), 3u);
}

TEST_F(GameLoopTest, CameraCollisionAndSizesComeFromTheMap) {
    GameLoop& g = build();
    // The map is 80 by 40 tiles of 32 pixels, so 2560 by 1280.
    EXPECT_EQ(g.stay().camera->map_width, 80 * 32);
    EXPECT_EQ(g.stay().camera->map_height, 40 * 32);
    const MapCollision* collision = g.collision_map();
    ASSERT_NE(collision, nullptr);
    ASSERT_EQ(collision->layers.size(), 2u);  // the hidden layer is not solid
    // y = 1025 lies in tile row 32, the red ground row.
    EXPECT_TRUE(collision->solid_at(10, 32 * 32 + 1));
    // x = 2529 lies in column 79, the last one, on a layer marked solid by a string flag rather
    // than a boolean.
    EXPECT_TRUE(collision->solid_at(79 * 32 + 1, 1));  // the layer whose flag is the text "True"
    EXPECT_FALSE(collision->solid_at(10, 20 * 32 + 1));  // the hidden ghost row
    // Building the loop links the player back to it.
    EXPECT_EQ(player->game, &g);
}

TEST_F(GameLoopTest, BackdropIsStretchedToTheWorldSurface) {
    GameLoop& g = build();
    ASSERT_TRUE(g.stay().background_image);
    // The backdrop is scaled to the 1920 by 1080 world surface whatever its own size.
    EXPECT_EQ(g.stay().background_image->w, 1920);
    EXPECT_EQ(g.stay().background_image->h, 1080);
    EXPECT_EQ(get_pixel(g.stay().background_image.get(), 1, 1).r, 250);  // the 1-pixel mark became 1.5 px
    EXPECT_EQ(get_pixel(g.stay().background_image.get(), 2, 2).r, 10);
}

TEST(GameLoopMissingBackdrop, UsesATransparentBackdropAndSaysSo) {
    // Built without the fixture so the map tree and the server can be set up differently here.
    test::MapTree tree(0, 0);
    test::SingleClientServer server;
    GameClient client("127.0.0.1", server.port());
    client.connect();
    PrintedLines printed;
    // A failed backdrop or NPC module does not throw; the loop is still built and only prints why.
    GameLoop g(client, test::make_player(), "world_test.tmx");
    ASSERT_TRUE(g.stay().background_image);
    EXPECT_EQ(g.stay().background_image->w, 1920);
    EXPECT_EQ(get_pixel(g.stay().background_image.get(), 500, 500).a, 0);
    bool said = false;
    for (const auto& line : printed.lines)
        said |= line.rfind("Failed to load background image for world_test.tmx: ", 0) == 0;
    EXPECT_TRUE(said);
    EXPECT_TRUE(printed.contains("Failed to load map module for world_test.tmx: no NPC set named 'world_test'"));
}

TEST_F(GameLoopTest, UnreadableMapThrowsAndLeavesTheConnectionsHandlerAlone) {
    int calls = 0;
    // A handler installed before the failed builds; it must still be the one called afterwards.
    client.set_on_message([&calls](const Json&) { ++calls; });
    // An XML start tag cut off before its end, so parsing fails.
    tree.write_file("client/assets/maps/broken.tmx", "<map version=\"1.10\" orientation=\"orthogonal\"");
    // Both a broken map and a missing file throw TmxError from the constructor.
    EXPECT_THROW(build("broken.tmx"), TmxError);
    EXPECT_THROW(build("does_not_exist.tmx"), TmxError);
    server.send_line(R"({"action":"noop"})");
    // Waits up to 1 s for the handler to see the message.
    for (int i = 0; i < 200 && calls == 0; ++i) SDL_Delay(5);
    EXPECT_EQ(calls, 1);
    // A loop that failed to build never links the player to itself.
    EXPECT_EQ(player->game, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Drawing and the letterbox

TEST_F(GameLoopTest, DrawsTheWorldInTheLetterboxOfTheWindow) {
    Window window(800, 600, false, "test");
    start(window);
    game->_draw_all(window);
    // Camera: x 1200 - 960 = 240; feet at 1023 -> 1023 - 990 = 33.
    EXPECT_EQ(game->stay().camera->offset, std::make_pair(240, 33));

    // On the world surface: the red ground row 32 at y 1024 - 33, the flipped half-blue tile at
    // column 5 (x 160 - 240 < 0: off screen), the hidden ghost row 20 is not drawn.
    SDL_Surface* world = game->virtual_surface.get();
    // World y = 1024 - 33 + 5 = 996 lies inside the ground row as drawn with the camera's vertical
    // offset.
    const SDL_Color ground = get_pixel(world, 900, 1024 - 33 + 5);
    EXPECT_EQ(ground.r, test::TILE_RED.r);
    EXPECT_EQ(ground.g, test::TILE_RED.g);
    // Row 20 is hidden, so at 640 - 33 + 5 = 612 its green does not appear.
    const SDL_Color ghost_row = get_pixel(world, 900, 20 * 32 - 33 + 5);
    EXPECT_NE(ghost_row.g, test::TILE_GREEN.g);

    // The 1920 by 1080 world is scaled by 800 / 1920 into 800 by 450, so 600 - 450 = 150 rows are
    // left for two black bars of 75: rows 0 to 74 and 525 to 599.
    SDL_Surface* screen = window.surface();
    const auto black = [&](int x, int y) {
        const SDL_Color c = get_pixel(screen, x, y);
        return c.r == 0 && c.g == 0 && c.b == 0;
    };
    EXPECT_TRUE(black(400, 10));    // upper bar
    EXPECT_TRUE(black(400, 74));
    EXPECT_TRUE(black(400, 525));   // lower bar
    EXPECT_TRUE(black(400, 599));
    EXPECT_FALSE(black(400, 100));  // the backdrop's blue in the band
}

TEST_F(GameLoopTest, FlippedTilesAreDrawnMirrored) {
    Window window(800, 600, false, "test");
    start(window);
    // Camera x = 1000 - 960 = 40, so the tile at 5 * 32 = 160 is drawn from 120 to 151.
    player->x = 1000;  // camera x 40: the flipped tile (column 5) sits at x 120..151
    game->_draw_all(window);
    const int cam_x = game->stay().camera->offset.first;
    const int cam_y = game->stay().camera->offset.second;
    ASSERT_EQ(cam_x, 40);
    SDL_Surface* world = game->virtual_surface.get();
    // Top of tile row 31 in world-surface coordinates after the vertical offset.
    const int top = 31 * 32 - cam_y;
    // Mirrored: the blue half is now on the right, the transparent half shows the backdrop.
    EXPECT_EQ(get_pixel(world, 5 * 32 - cam_x + 24, top + 4).b, test::TILE_BLUE.b);
    EXPECT_NE(get_pixel(world, 5 * 32 - cam_x + 4, top + 4).r, test::TILE_BLUE.r);
    // The unflipped sky tile.
    EXPECT_EQ(get_pixel(world, 2 * 32 - cam_x + 4, 1 * 32 - cam_y + 4).r, test::TILE_YELLOW.r);
}

// ---------------------------------------------------------------------------------------------
// NPCs and the pointer

class RecordingNpc : public Npc {
public:
    // log is not owned and must outlive the NPC; hit fixes what is_clicked answers.
    explicit RecordingNpc(std::vector<std::pair<int, int>>* log, bool hit) : log_(log), hit_(hit) {}
    void load_action_frames(const std::string&) override {
        // Any action loads one 10 by 20 surface, so the NPC's rect has height 20; the raw surface
        // is handed to a shared_ptr with the surface deleter.
        frames.push_back(std::shared_ptr<SDL_Surface>(create_surface(10, 20).release(), SurfaceDeleter{}));
    }
    // Records each world position it is asked about, so the test can see both the position and how
    // many NPCs were asked.
    bool is_clicked(std::pair<int, int> world_pos) const override {
        log_->push_back(world_pos);
        return hit_;
    }
    void handle_click() override { ++clicks; }
    // Adds up the milliseconds given, to check the unit the loop passes.
    void update(double ms) override { elapsed += ms; }
    int clicks = 0;
    double elapsed = 0;

private:
    std::vector<std::pair<int, int>>* log_;
    bool hit_;
};

TEST_F(GameLoopTest, ClickInTheLowerBarReachesTheNpcsBelowTheWorldSurface) {
    std::vector<std::pair<int, int>> asked;
    RecordingNpc* first = nullptr;
    RecordingNpc* second = nullptr;
    RecordingNpc* third = nullptr;
    // The map's NPC set is looked up by the map's name; this factory builds three recording NPCs
    // and keeps raw pointers to them, valid while the loop owns the group.
    NpcSets::registry()["world_test"] = [&] {
        NpcGroup group;
        auto a = std::make_unique<RecordingNpc>(&asked, false);
        auto b = std::make_unique<RecordingNpc>(&asked, true);
        auto c = std::make_unique<RecordingNpc>(&asked, true);
        a->x = 700;
        a->y = 800;
        a->action = "idle";
        first = a.get();
        second = b.get();
        third = c.get();
        group.add(std::move(a));
        group.add(std::move(b));
        group.add(std::move(c));
        return group;
    };
    Window window(800, 600, false, "test");
    start(window);
    // The factory captures this test's locals by reference, so it is removed once the loop has
    // built the set; left in place, a later loop on this map would call it with those locals gone.
    NpcSets::registry().erase("world_test");
    ASSERT_NE(first, nullptr);
    // Loading the set hands each NPC the player and gives it its first frame as image and rect.
    EXPECT_EQ(first->player_ref, player.get());
    ASSERT_TRUE(first->image);
    EXPECT_EQ(first->rect.x, 700);
    EXPECT_EQ(first->rect.h, 20);

    game->_draw_all(window);  // the camera offset of the last drawn frame: (240, 33)
    // Empties the queue so that the click below is the only event handled.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // Window y 560 lies in the lower bar, rows 525 to 599.
    push(left_click(400, 560));
    game->_handle_events(window);
    // The first NPC says no and the second says yes, so the third is never asked: two positions in
    // all.
    ASSERT_EQ(asked.size(), 2u);  // the first NPC that is hit takes the click
    // The window point maps back by 1920 / 800 = 2.4: x 400 * 2.4 = 960 and y (560 - 75) * 2.4 =
    // 1164, then the camera offset (240, 33) is added.
    EXPECT_EQ(asked[0].first, 960 + 240);
    EXPECT_EQ(asked[0].second, 1164 + 33);
    // Before the offset is added the point lies below row 1079, outside the world surface, and is
    // still passed on.
    EXPECT_GT(asked[0].second - 33, 1079);
    EXPECT_EQ(second->clicks, 1);
    EXPECT_EQ(third->clicks, 0);

    // The frame time in seconds reaches the NPCs as milliseconds: 0.25 s gives 250.
    game->_update_all(0.25);
    EXPECT_DOUBLE_EQ(first->elapsed, 250.0);
}

// ---------------------------------------------------------------------------------------------
// Events and their states

TEST_F(GameLoopTest, KeysMoveBetweenPlayingInventoryStatusAndMenu) {
    Window window(800, 600, false, "test");
    start(window);
    // The expected open state of inventory, status window and menu after each key.
    struct Step {
        SDL_Keycode key;
        bool inventory, status, menu;
    };
    const Step steps[] = {
        {SDLK_o, false, true, false},       // status window opens
        {SDLK_ESCAPE, false, false, false}, // Escape closes only the status window
        {SDLK_ESCAPE, false, false, true},  // a second Escape shows the menu
        {SDLK_i, true, false, true},        // I over the menu opens the inventory
        {SDLK_ESCAPE, false, false, true},  // Escape closes the inventory, not the menu
        {SDLK_o, false, false, true},       // the menu takes the O key
        {SDLK_ESCAPE, false, false, false}, // Escape in the menu hides it
        {SDLK_o, false, true, false},
        {SDLK_i, true, true, false},        // both windows open at once
        {SDLK_o, true, true, false},        // the inventory takes O
        {SDLK_i, false, true, false},
        {SDLK_o, false, false, false},
    };
    // Drawn once before the first key, because the menu reacts only once it has been drawn.
    game->_draw_all(window);
    for (const Step& step : steps) {
        SCOPED_TRACE(SDL_GetKeyName(step.key));
        push(key_down(step.key));
        EXPECT_EQ(game->_handle_events(window), GameLoop::FrameOutcome::keep_going);
        EXPECT_EQ(game->inventory_window->is_open, step.inventory);
        EXPECT_EQ(game->status_window_open, step.status);
        // The status window object exists exactly while the status flag is set.
        EXPECT_EQ(game->status_window != nullptr, step.status);
        EXPECT_EQ(game->show_menu, step.menu);
        game->_draw_all(window);  // the menu reacts only after it has been drawn
    }
}

TEST_F(GameLoopTest, XAttacksTheNearestEnemyInRangeOrSaysThereIsNone) {
    Window window(800, 600, false, "test");
    start(window);
    ASSERT_EQ(server.wait_for_lines(3).size(), 3u);
    PrintedLines printed;
    push(key_down(SDLK_x));
    game->_handle_events(window);
    // Without a target the X key only prints; no attack line is sent.
    EXPECT_TRUE(printed.contains("[Player] No enemy in range"));
    EXPECT_EQ(server.settled_lines(client).size(), 3u);

    player->x = 1203.7;
    player->y = 895.2;
    // An enemy close to the player, so X finds it.
    game->stay().enemy_manager->add_enemy(enemy_record("e17", 1300, 950));
    push(key_down(SDLK_x));
    game->_handle_events(window);
    const auto lines = server.wait_for_lines(4);
    ASSERT_EQ(lines.size(), 4u);
    // The position is cut to whole numbers, 1203.7 to 1203 and 895.2 to 895, and the string id
    // stays a string.
    EXPECT_EQ(lines[3], R"({"action":"attack","data":{"target_id":"e17","position":[1203,895],"direction":"right"}})");
}

// The position sent with an X attack comes from numbers the server gave: far outside any map it is
// pinned, never undefined.
TEST_F(GameLoopTest, XAttackPositionsFarOutsideAnyMapArePinned) {
    Window window(800, 600, false, "test");
    start(window);
    ASSERT_EQ(server.wait_for_lines(3).size(), 3u);
    struct Case {
        double x, y;
        const char* position;
    };
    const Case cases[] = {
        {1e300, 1e300, "[9000000000000000000,9000000000000000000]"},
        {-1e300, -1e300, "[-9000000000000000000,-9000000000000000000]"},
        {1e19, -1e19, "[9000000000000000000,-9000000000000000000]"},  // just past long long
    };
    // Three lines were sent by the start of play; each case adds one attack.
    std::size_t sent = 3;
    for (const Case& c : cases) {
        // Only the new enemy, at the player's place, may be found by X.
        game->stay().enemy_manager->enemies.clear();
        player->x = c.x;
        player->y = c.y;
        // An enemy where the player stands, so that the X key finds it in range.
        game->stay().enemy_manager->add_enemy(enemy_record("e1", c.x, c.y));
        push(key_down(SDLK_x));
        game->_handle_events(window);
        const auto lines = server.wait_for_lines(sent + 1);
        ASSERT_EQ(lines.size(), sent + 1) << c.x << ", " << c.y;
        EXPECT_EQ(Json::parse(lines[sent])["data"]["position"].dump(), c.position) << c.x << ", " << c.y;
        ++sent;
    }
}

TEST_F(GameLoopTest, MainMenuStartsTheCountdownWhichCanBeCancelledOrRunOut) {
    Window window(800, 600, false, "test");
    start(window);
    game->show_menu = true;
    game->_draw_all(window);
    // The option rects are filled only by drawing the menu.
    ASSERT_FALSE(game->game_menu->option_rects.empty());
    SDL_Rect main_menu{};
    for (const auto& [label, rect] : game->game_menu->option_rects)
        if (label == "Main Menu") main_menu = rect;
    // Clicks the centre of the Main Menu option.
    push(left_click(main_menu.x + main_menu.w / 2, main_menu.y + main_menu.h / 2));
    game->_handle_events(window);
    EXPECT_FALSE(game->show_menu);
    EXPECT_TRUE(game->exiting_to_menu);
    ASSERT_TRUE(game->countdown_popup);
    // Leaving to the menu starts a five-second countdown and hides the game menu.
    EXPECT_EQ(game->countdown_popup->duration, 5);

    // While leaving, Escape goes to the countdown, which cancels.
    push(key_down(SDLK_ESCAPE));
    game->_handle_events(window);
    EXPECT_FALSE(game->show_menu);
    // The cancelled countdown is cleared during the update that follows.
    EXPECT_EQ(game->_update_all(0.016), GameLoop::FrameOutcome::keep_going);
    EXPECT_FALSE(game->exiting_to_menu);
    EXPECT_FALSE(game->countdown_popup);

    // A new countdown that has run out ends the stay with "menu".
    game->show_menu = true;
    game->_draw_all(window);
    push(left_click(main_menu.x + main_menu.w / 2, main_menu.y + main_menu.h / 2));
    game->_handle_events(window);
    ASSERT_TRUE(game->countdown_popup);
    // Read right after the click, the countdown already shows 4.
    EXPECT_EQ(game->countdown_popup->get_remaining(), 5 - 1);
    // Moving the start 4.5 s back makes the countdown run out at the next update, without waiting.
    game->countdown_popup->start_time = now_seconds() - 4.5;
    EXPECT_EQ(game->_update_all(0.016), GameLoop::FrameOutcome::countdown_finished);
}

TEST_F(GameLoopTest, WindowCloseEndsTheFrameLoopFromAnyState) {
    Window window(800, 600, false, "test");
    start(window);
    game->inventory_window->is_open = true;
    game->show_menu = true;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    // This key is queued after the close and must not be handled.
    push(key_down(SDLK_i));  // dropped: after the close
    // The close is taken at once, whatever is open, and the rest of the queue is left unread.
    EXPECT_EQ(game->_handle_events(window), GameLoop::FrameOutcome::quit);
    EXPECT_TRUE(game->inventory_window->is_open);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// Frames go on while the window is hidden, but draw nothing; shown again, the next frame draws.
// Behind another window the world is drawn about ten times a second.
TEST_F(GameLoopTest, HiddenWindowIsNotDrawnAndAnUnfocusedOneLessOften) {
    Window window(800, 600, false, "test");
    start(window);
    SDL_Surface* screen = window.surface();
    SDL_Rect corner{0, 0, 2, 2};
    // Paints a 2 by 2 magenta mark in the corner; a frame that draws covers it.
    const auto mark = [&] { SDL_FillRect(screen, &corner, SDL_MapRGB(screen->format, 255, 0, 255)); };
    const auto drawn = [&] {
        const SDL_Color c = get_pixel(screen, 0, 0);
        return !(c.r == 255 && c.g == 0 && c.b == 255);
    };
    mark();
    game->_run_frame(window);
    EXPECT_TRUE(drawn()) << "a shown, focused window draws every frame";

    SDL_HideWindow(window.get());
    // frame_count goes on counting while hidden, though nothing is drawn.
    const int frames_before = game->frame_count;
    mark();
    for (int i = 0; i < 3; ++i) game->_run_frame(window);
    EXPECT_FALSE(drawn()) << "hidden";
    EXPECT_EQ(game->frame_count, frames_before + 3) << "the frames still run";
    SDL_ShowWindow(window.get());
    game->_run_frame(window);
    EXPECT_TRUE(drawn()) << "shown again";

    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // The focus event names this window's id, so the loop takes it as its own.
    lost.window.windowID = SDL_GetWindowID(window.get());
    push(lost);
    const Uint64 start_ms = SDL_GetTicks64();
    int draws = 0;
    constexpr int FRAMES = 30;
    for (int i = 0; i < FRAMES; ++i) {
        mark();
        game->_run_frame(window);
        draws += drawn();
    }
    const double seconds = static_cast<double>(SDL_GetTicks64() - start_ms) / 1000.0;
    EXPECT_GE(draws, 1);
    // Draws are limited to the unfocused rate over the measured time, with a margin of 2.
    EXPECT_LE(draws, seconds * config().UNFOCUSED_FPS + 2) << "over " << seconds << " s";
    // At least one of the 30 frames must have been skipped.
    EXPECT_LT(draws, FRAMES);
}

TEST_F(GameLoopTest, WhileTheChatLineIsOpenTheGameKeysTypeInsteadOfPlaying) {
    Window window(800, 600, false, "test");
    start(window);
    ASSERT_EQ(server.wait_for_lines(3).size(), 3u);
    // Close enough for X to attack, so a typed x that reached the game would send a line.
    game->stay().enemy_manager->add_enemy(enemy_record("e17", 1300, 950));  // in reach of X
    game->_draw_all(window);
    // A server that did not announce chat: Enter is nobody's key.
    push(key_down(Chat::OPEN_KEY));
    game->_handle_events(window);
    EXPECT_FALSE(game->chat->typing());

    // Switches on the chat line by hand, as a chat feature from the server would.
    game->chat->set_enabled(true);
    const double x = player->x;
    push(key_down(Chat::OPEN_KEY));
    // Queued after the open key, these keys all go to the chat line: none opens a window, moves,
    // attacks or sends.
    for (SDL_Keycode k : {SDLK_i, SDLK_x, SDLK_z, SDLK_o, SDLK_SPACE, SDLK_LEFT, SDLK_RIGHT, SDLK_LCTRL}) push(key_down(k));
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The text is copied into SDL's fixed text buffer; this string fits in it.
    std::strcpy(text.text.text, "ixzo é");
    push(text);
    EXPECT_EQ(game->_handle_events(window), GameLoop::FrameOutcome::keep_going);
    EXPECT_TRUE(game->chat->typing());
    EXPECT_EQ(game->chat->line().text(), "ixzo é");
    EXPECT_FALSE(game->inventory_window->is_open);
    EXPECT_FALSE(game->status_window_open);
    EXPECT_FALSE(game->show_menu);
    EXPECT_EQ(player->x, x);
    EXPECT_FALSE(player->attacking);
    EXPECT_EQ(server.settled_lines(client).size(), 3u);  // no attack, no loot

    // Return ends typing and sends the line as a chat message.
    push(key_down(SDLK_RETURN));
    game->_handle_events(window);
    EXPECT_FALSE(game->chat->typing());
    auto lines = server.wait_for_lines(4);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3], R"({"action":"chat","data":{"text":"ixzo é"}})");
    // Closed again, the keys are the game's.
    push(key_down(SDLK_x));
    game->_handle_events(window);
    lines = server.wait_for_lines(5);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(Json::parse(lines[4])["action"], "attack");
    // No chat line over an open window.
    push(key_down(SDLK_i));
    push(key_down(Chat::OPEN_KEY));
    game->_handle_events(window);
    EXPECT_TRUE(game->inventory_window->is_open);
    EXPECT_FALSE(game->chat->typing());
}

// The chat line is there only when the server announced "chat" on entering the game: then Enter
// opens it and the text typed goes out; without it, Enter is nobody's key and nothing is sent.
TEST_F(GameLoopTest, TheServersChatFeatureSwitchesTheChatLineOn) {
    struct Case {
        Json features;
        bool opens;
    };
    for (const Case& c : {Case{Json::array({"chat"}), true}, Case{Json::array({"vitals", "death"}), false},
                          Case{Json::array(), false}}) {
        SCOPED_TRACE(c.features.dump());
        // Each case builds a new loop after taking on that case's features from an enter_game_ok
        // reply.
        game.reset();
        client.adopt_features(Json{{"action", "enter_game_ok"}, {"player_data", Json::object()}, {"features", c.features}});
        Window window(800, 600, false, "test");
        start(window);
        game->_draw_all(window);
        // Lines before this point belong to the start of play and are not searched.
        const std::size_t before = server.settled_lines(client).size();
        push(key_down(SDLK_RETURN));
        SDL_Event text{};
        text.type = SDL_TEXTINPUT;
        std::strcpy(text.text.text, "hello");
        push(text);
        push(key_down(SDLK_RETURN));
        game->_handle_events(window);
        const std::vector<std::string> lines = server.settled_lines(client);
        std::vector<std::string> chat_lines;
        for (std::size_t i = before; i < lines.size(); ++i)
            if (lines[i].find(R"("action":"chat")") != std::string::npos) chat_lines.push_back(lines[i]);
        if (c.opens) {
            EXPECT_EQ(chat_lines, std::vector<std::string>{R"({"action":"chat","data":{"text":"hello"}})"});
        } else {
            EXPECT_TRUE(chat_lines.empty());
        }
        // Either way the chat line is not left open after the second Return.
        EXPECT_FALSE(game->chat->typing());
    }
}

// The chat log and line share the bottom-left corner with the health panel: they sit above it, and a
// full log with the line open leaves every pixel of the panel as it was.
TEST_F(GameLoopTest, TheChatKeepsClearOfTheHealthPanel) {
    Window window(800, 600, false, "test");
    start(window);
    ASSERT_EQ(server.wait_for_lines(3).size(), 3u);
    // Copies the raw bytes of a rectangle row by row, stepping by the surface pitch, so that two
    // draws can be compared exactly.
    const auto pixels_of = [](SDL_Surface* s, const SDL_Rect& r) {
        std::vector<Uint8> out;
        const int bpp = s->format->BytesPerPixel;
        for (int y = r.y; y < r.y + r.h; ++y) {
            const Uint8* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch + r.x * bpp;
            out.insert(out.end(), row, row + r.w * bpp);
        }
        return out;
    };
    game->_draw_all(window);
    SDL_Surface* world = game->virtual_surface.get();
    const SDL_Rect panel = VitalsHud::placement(world->w, world->h);
    // A band 300 pixels high directly above the health panel, at the chat's left edge and width.
    const SDL_Rect above{ChatView::LEFT, panel.y - 300, ChatView::WIDTH, 300};
    // Both areas are saved before the chat has anything to draw.
    const auto panel_alone = pixels_of(world, panel);
    const auto above_alone = pixels_of(world, above);

    game->chat->set_enabled(true);
    // Ten messages, more than fit in the log, to use its full height.
    for (int i = 0; i < 10; ++i)
        game->chat->handle_message(Json{{"action", "chat_message"},
                                        {"data", {{"kind", "map"}, {"from", "Ann"}, {"from_id", 7},
                                                  {"text", "line " + std::to_string(i) + " of a long talk"}}}});
    push(key_down(Chat::OPEN_KEY));
    game->_handle_events(window);
    ASSERT_TRUE(game->chat->typing());
    game->_draw_all(window);
    EXPECT_TRUE(pixels_of(world, panel) == panel_alone) << "the chat drew over the health panel";
    // The chat must draw something above the panel, or the test above could pass with no chat at
    // all.
    EXPECT_FALSE(pixels_of(world, above) == above_alone) << "the chat is not drawn above the panel";
}

// A speaker's place comes from the server: one far to the left of any map has its bubble at the left
// edge of the view, one far to the right at its right edge, like any speaker outside the view.
TEST_F(GameLoopTest, ABubbleOfASpeakerFarOutsideTheMapStaysAtTheEdgeOnItsSide) {
    Window window(800, 600, false, "test");
    start(window);
    game->chat->set_enabled(true);
    // Pixels of the bubble's paper in a column band of the world surface, above the chat log (whose
    // white letters would count too).
    auto paper_in = [](const SDL_Surface* s, int left, int right) {
        // Only rows above the chat log are scanned, since its white text would count as paper.
        const int log_top = VitalsHud::placement(s->w, s->h).y - 300;
        int n = 0;
        for (int y = 0; y < log_top; ++y)
            for (int x = left; x < right; ++x) {
                const SDL_Color c = get_pixel(s, x, y);
                // Counts near-white pixels as the bubble's paper.
                n += c.r > 230 && c.g > 230 && c.b > 220;
            }
        return n;
    };
    struct Case {
        double x;
        bool left;  // the side the bubble keeps to
    };
    // Positions from far left to far outside any numeric range; each must keep its bubble on its
    // own side.
    for (const Case& c : {Case{-5000, true}, Case{-1e300, true}, Case{1e300, false}, Case{-3e9, true}}) {
        game->handle_server_message(
            Json{{"action", "player_spawn"}, {"player", {{"id", 7}, {"name", "Ann"}, {"x", c.x}, {"y", 300}}}});
        game->chat->handle_message(Json{{"action", "chat_message"},
                                        {"data", {{"kind", "map"}, {"from", "Ann"}, {"from_id", 7}, {"text", "over here"}}}});
        game->_draw_all(window);
        const SDL_Surface* world = game->virtual_surface.get();
        // near counts the 400 columns at the speaker's side of the view, far the 400 at the other
        // side.
        const int near = paper_in(world, c.left ? 0 : world->w - 400, c.left ? 400 : world->w);
        const int far = paper_in(world, c.left ? world->w - 400 : 0, c.left ? world->w : 400);
        EXPECT_GT(near, 500) << c.x;
        EXPECT_EQ(far, 0) << c.x;
        // The speaker is removed so the next case spawns id 7 afresh.
        game->handle_server_message(Json{{"action", "player_despawn"}, {"char_id", 7}});
    }
}

TEST_F(GameLoopTest, DeveloperSwitchTogglesTheHitboxOverlay) {
    Window window(800, 600, false, "test");
    start(window);
    push(key_down(SDLK_F12));
    game->_handle_events(window);
    // F12 alone does nothing; only Ctrl and Shift together with it switch the overlay.
    EXPECT_FALSE(player->debug_draw_hitbox);
    push(key_down(SDLK_F12, KMOD_LCTRL | KMOD_LSHIFT));
    game->_handle_events(window);
    EXPECT_TRUE(player->debug_draw_hitbox);
    game->_draw_all(window);  // the overlay panel sits in the window's top-right corner
    // The panel lies in the top-right corner; x = 400 and y = 200 fall inside it, and its blue
    // stays low.
    const SDL_Color panel = get_pixel(window.surface(), 800 - 400, 200);
    EXPECT_LT(panel.b, 60);
    // The right-hand Ctrl and Shift work too, and a second press switches the overlay off.
    push(key_down(SDLK_F12, KMOD_RCTRL | KMOD_RSHIFT));
    game->_handle_events(window);
    EXPECT_FALSE(player->debug_draw_hitbox);
}

}  // namespace
}  // namespace vd

namespace vd {
namespace {

// Looks for strongly red pixels between columns 560 and 1359 of rows top to bottom - 1, where the
// notice text is drawn.
bool has_red_text(const SDL_Surface* world, int top, int bottom) {
    for (int y = top; y < bottom; ++y)
        for (int x = 560; x < 1360; ++x) {
            const SDL_Color c = get_pixel(world, x, y);
            if (c.r > 200 && c.g < 40 && c.b < 40) return true;
        }
    return false;
}

TEST_F(GameLoopTest, InventoryFullShowsARedNoticeOverTheWorldForThreeSeconds) {
    Window window(800, 600, false, "test");
    start(window);
    game->_draw_all(window);
    // No notice before the message, so no red text in the band.
    EXPECT_FALSE(has_red_text(game->virtual_surface.get(), Notice::TOP, Notice::TOP + 60));
    game->handle_server_message(Json{{"action", "inventory_full"}});
    game->_draw_all(window);
    EXPECT_TRUE(has_red_text(game->virtual_surface.get(), Notice::TOP, Notice::TOP + 60));
    // 29 steps of 0.1 s make 2.9 s, still under three seconds.
    for (int i = 0; i < 29; ++i) game->_update_all(0.1);  // 2.9 s
    EXPECT_TRUE(game->notice.visible());
    // 0.15 s more makes 3.05 s, past three seconds, so the notice is hidden.
    game->_update_all(0.15);
    EXPECT_FALSE(game->notice.visible());
    game->_draw_all(window);
    EXPECT_FALSE(has_red_text(game->virtual_surface.get(), Notice::TOP, Notice::TOP + 60));
}

}  // namespace
}  // namespace vd
