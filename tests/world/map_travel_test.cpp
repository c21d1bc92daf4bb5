// A change of map on the client: the prompt and the request at a portal, "map_changed" replacing the
// stay whole while the session (inventory, chat log, stats, windows) stays, messages after it reaching
// the new map, and a malformed "map_changed" leaving the player where it was with one printed line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "chat/chat.h"
#include "core/clock.h"
#include "entities/client_enemy_manager.h"
#include "gfx/window.h"
#include "ingame/inventory_window.h"
#include "network/game_client.h"
#include "player/player.h"
#include "travel/map_travel.h"
#include "travel/portal_prompt.h"
#include "world/game_loop.h"
#include "world_fixture.h"

namespace vd {
namespace {

using test::PrintedLines;

// This id is the target_map of the portal inserted in SetUp, and also the map_id of town_record.
constexpr long long TOWN = 100002;
// The portal added to the test map: centre (700, 900), drawn radius 60, to the town.
constexpr double PORTAL_X = 700;
constexpr double PORTAL_Y = 900;

class MapTravelTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensure_media();
        // The test map gains a portal to the town; the town is the same map under the town's file name.
        std::ifstream in(tree.maps_dir() + "/world_test.tmx");
        std::stringstream text;
        text << in.rdbuf();
        std::string map = text.str();
        const std::string end = " </objectgroup>";
        // The portal is inserted just before the first closing objectgroup. Its arrival point
        // (900, 895) is the same position that town_record reports.
        map.insert(map.find(end), R"(  <object id="40" name="portal" x="700" y="900">
   <properties>
    <property name="target_map" type="int" value="100002"/>
    <property name="target_x" type="int" value="900"/>
    <property name="target_y" type="int" value="895"/>
   </properties>
   <point/>
  </object>
)");
        // The edited text is written both under the test map's name and under the town's file
        // name, so a change to the town loads an identical map.
        tree.write_file("client/assets/maps/world_test.tmx", map);
        tree.write_file("client/assets/maps/emberfold.tmx", map);
        std::filesystem::create_directories(tree.maps_dir() + "/emberfold");
        // The town gets the test map's image under its own directory and file name, in the same
        // layout as world_test/world_test.png.
        std::filesystem::copy_file(tree.maps_dir() + "/world_test/world_test.png", tree.maps_dir() + "/emberfold/emberfold.png");
        // The connection is opened and the character id set before any GameLoop is built in start.
        client.connect();
        client.set_char_id(Json(42));
        player = test::make_player(42);
    }
    void TearDown() override {
        // The loop is destroyed while the client it was built on is still open.
        game.reset();
        client.close();
    }

    // The features are adopted before the GameLoop is constructed. The cases below show that the
    // loop's handling of travel and map_changed follows these features.
    GameLoop& start(Window& window, const Json& features = Json::array({"travel", "chat"})) {
        client.adopt_features(Json{{"features", features}});
        game = std::make_unique<GameLoop>(client, player, "world_test.tmx");
        game->_setup_loop_variables(window.surface());
        game->_start_play();
        return *game;
    }
    // enemies defaults to an empty array. The malformed cases show that a map_changed without an
    // enemies array is refused.
    static Json map_changed(const Json& record, const Json& enemies = Json::array()) {
        return Json{{"action", "map_changed"}, {"player_data", record}, {"enemies", enemies}};
    }
    static Json town_record() {
        return Json{{"id", 42}, {"name", "Hero"}, {"map_id", TOWN}, {"x", 900}, {"y", 895}};
    }
    static Json enemy(int id) {
        return Json{{"id", id}, {"name", "Slime"}, {"x", 1000}, {"y", 990}, {"state", "idle"}, {"health", 30},
                    {"max_health", 30}};
    }
    // Frames until the stay on `file` has taken over (or a generous deadline).
    bool run_until_on(Window& window, const std::string& file) {
        const double until = now_seconds() + 10.0;
        while (now_seconds() < until) {
            game->_run_frame(window);
            // Seeing the right file name is not enough, because the change must also have finished
            // (changing() false) before the new stay counts as taken over.
            if (game->stay().map_filename == file && !game->travel().changing()) return true;
        }
        return false;
    }
    // The count covers every line the client has sent on this fixture's connection so far. Callers
    // that run several games therefore compare differences.
    std::size_t sent(const std::string& action) {
        std::size_t n = 0;
        for (const Json& m : server.settled_messages(client)) n += m.value("action", "") == action;
        return n;
    }

    test::MapTree tree;
    test::SingleClientServer server;
    // The server is declared before the client, and members are initialised in declaration order,
    // so server.port() is valid when the client is built.
    GameClient client{"127.0.0.1", server.port()};
    std::shared_ptr<Player> player;
    std::unique_ptr<GameLoop> game;
};

SDL_Event key_press(SDL_Keycode key) {
    // The event is zeroed first, so only the type, state and key are set before it goes onto SDL's
    // queue.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    return e;
}

TEST_F(MapTravelTest, UpAtAPortalAsksToTravelOnlyWhenTheServerSpeaksTravel) {
    struct Case {
        const char* what;
        Json features;
        double x;  // the player's box at (x, 840)
        std::size_t requests;
    };
    // Placing the box 64 left of the portal puts it in reach, and 200 to the right puts it out of
    // reach. The third case is in reach, but the server lacks the travel feature, so no portal
    // counts as in reach.
    const Case cases[] = {
        {"in reach, travel spoken", Json::array({"travel"}), PORTAL_X - 64, 1},
        {"out of reach", Json::array({"travel"}), PORTAL_X + 200, 0},
        {"a server without travel", Json::array({"chat"}), PORTAL_X - 64, 0},
    };
    for (const Case& c : cases) {
        // Each case gets its own window and game, and the game is reset at the end of the loop.
        // The connection and its line count carry over between cases, which is why before is
        // taken.
        Window window(800, 600, false, "test");
        start(window, c.features);
        player->x = c.x;
        player->y = PORTAL_Y - 60;
        EXPECT_EQ(game->travel().portal_in_reach() != nullptr, c.requests == 1) << c.what;
        const std::size_t before = sent("use_portal");
        // Up and W are both pressed. In the reachable case only one use_portal goes out, because
        // the second press comes while the first is still unanswered.
        for (SDL_Keycode key : {SDLK_UP, SDLK_w}) {
            SDL_Event e = key_press(key);
            SDL_PushEvent(&e);
            game->_handle_events(window);
        }
        // A second press while the first waits for its answer asks nothing more.
        EXPECT_EQ(sent("use_portal") - before, c.requests) << c.what;
        game.reset();
    }
}

TEST_F(MapTravelTest, AChangeOfMapReplacesTheStayAndKeepsTheSession) {
    Window window(800, 600, false, "test");
    start(window);
    // Starting play sends at least three lines, and they must have arrived before the session
    // state below is set up.
    ASSERT_TRUE(server.wait_for_lines(3).size() >= 3);
    game->handle_server_message(Json{{"action", "inventory_data"},
                                     {"data", {{"items", Json::array({Json{{"id", 7}, {"item_id", 900}, {"item_type", "ring"},
                                                                           {"slot_position", 2}, {"is_equipped", false},
                                                                           {"seed_data", {{"name", "Copper Ring"}}}}})}}}});
    game->chat->handle_message(Json{{"action", "chat_message"},
                                    {"data", {{"kind", "map"}, {"from", "Ann"}, {"from_id", 7}, {"text", "see you"}}}});
    player->stats["HP"] = 37;
    player->stats["gold"] = 12;
    game->status_window_open = true;
    game->stay().enemy_manager->add_enemy(enemy(1));
    game->stay().enemy_manager->add_enemy(enemy(2));
    // A raw pointer is kept so the test can later prove that the same inventory window survives
    // the change, not one rebuilt with equal contents.
    const InventoryWindow* bag = game->inventory_window.get();
    const std::size_t items = bag->items.size();
    const std::size_t chat_lines = game->chat->log().size();
    ASSERT_EQ(items, 1u);
    ASSERT_EQ(chat_lines, 1u);

    // The change and an enemy of the new map in one batch: the enemy waits for the new stay.
    server.send_line(map_changed(town_record(), Json::array({enemy(5)})).dump());
    server.send_line(Json{{"action", "enemy_spawn"}, {"data", enemy(6)}}.dump());
    ASSERT_TRUE(run_until_on(window, "emberfold.tmx"));
    // This extra frame applies the messages that were held while the change was in progress.
    game->_run_frame(window);  // the messages held during the change

    EXPECT_EQ(game->stay().current_map_id, TOWN);
    EXPECT_EQ(game->stay().title(), "emberfold");
    EXPECT_EQ(player->x, 900);
    EXPECT_EQ(player->y, 895);
    EXPECT_EQ(game->stay().enemy_manager->enemies.size(), 2u);  // 5 from the reply, 6 after it
    EXPECT_TRUE(game->stay().enemy_manager->find(Json(6)));
    EXPECT_EQ(game->inventory_window.get(), bag);
    EXPECT_EQ(game->inventory_window->items.size(), items);
    EXPECT_EQ(game->chat->log().size(), chat_lines);
    EXPECT_EQ(player->stats["HP"], 37);
    EXPECT_EQ(player->stats["gold"], 12);
    EXPECT_TRUE(game->status_window_open);
    EXPECT_EQ(game->travel().fade().title(), "emberfold");

    // The new map's state is asked for as at a first entry, and positions go out for the new map.
    int asked = 0;
    bool reported_town = false;
    // The settled messages cover the whole session, so request_map_state is counted once on entry
    // and once on arrival.
    for (const Json& m : server.settled_messages(client)) {
        if (m.value("action", "") == "request_map_state") ++asked;
        if (m.value("action", "") == "update_state" && m["data"].value("map_id", 0LL) == TOWN) reported_town = true;
    }
    EXPECT_EQ(asked, 2);  // on entering the world and on arriving in the town
    EXPECT_TRUE(reported_town);
}

TEST_F(MapTravelTest, AMalformedMapChangeLeavesThePlayerWhereItWasWithOneLine) {
    Window window(800, 600, false, "test");
    start(window);
    // Each variant breaks one field of an otherwise valid record: an unknown map, a text id, a
    // fractional id, a missing x, a text y, and an x far out of range.
    Json bad_id = town_record();
    bad_id["map_id"] = 999999;
    Json text_id = town_record();
    text_id["map_id"] = "100002";
    Json fraction_id = town_record();
    fraction_id["map_id"] = 100002.5;
    Json no_x = town_record();
    no_x.erase("x");
    Json text_y = town_record();
    text_y["y"] = "895";
    Json far_x = town_record();
    far_x["x"] = 1e300;
    struct Case {
        Json message;
        std::string line;
    };
    const Case cases[] = {
        {Json{{"action", "map_changed"}, {"enemies", Json::array()}}, "[!] map_changed ignored: no player_data object"},
        {map_changed(Json::array()), "[!] map_changed ignored: no player_data object"},
        {Json{{"action", "map_changed"}, {"player_data", town_record()}}, "[!] map_changed ignored: no enemies array"},
        {map_changed(town_record(), Json::object()), "[!] map_changed ignored: no enemies array"},
        {map_changed(bad_id), "[!] map_changed ignored: unknown map 999999"},
        {map_changed(text_id), "[!] map_changed ignored: no whole map_id"},
        {map_changed(fraction_id), "[!] map_changed ignored: no whole map_id"},
        {map_changed(no_x), "[!] map_changed ignored: no usable x and y"},
        {map_changed(text_y), "[!] map_changed ignored: no usable x and y"},
        {map_changed(far_x), "[!] map_changed ignored: no usable x and y"},
    };
    // The stay's address is taken once, so each case can prove the stay was never replaced.
    const MapStay* stay = &game->stay();
    for (const Case& c : cases) {
        // The player is reset every case to a spot different from the town's (900, 895), so any
        // move would show.
        player->x = 1200;
        player->y = 895;
        // printed captures output only while it is in scope, so each case must produce exactly its
        // one refusal line.
        PrintedLines printed;
        game->handle_server_message(c.message);
        // Thirty updates of 0.02 s give 0.6 s of play, long enough for a wrongly accepted change
        // to start before the check.
        for (int i = 0; i < 30; ++i) game->_update_all(0.02);
        EXPECT_EQ(printed.lines, std::vector<std::string>{c.line}) << c.message.dump();
        EXPECT_FALSE(game->travel().changing()) << c.message.dump();
        EXPECT_EQ(&game->stay(), stay) << c.message.dump();
        EXPECT_EQ(player->x, 1200) << c.message.dump();
        EXPECT_EQ(player->y, 895) << c.message.dump();
    }
}

TEST_F(MapTravelTest, WithoutTravelAMapChangeIsAnUnknownAction) {
    Window window(800, 600, false, "test");
    // Only chat is offered, so map_changed must fall through to the unknown-action line and the
    // player must stay on world_test.tmx.
    start(window, Json::array({"chat"}));
    PrintedLines printed;
    game->handle_server_message(map_changed(town_record()));
    for (int i = 0; i < 30; ++i) game->_update_all(0.02);
    EXPECT_EQ(printed.lines, std::vector<std::string>{"[DEBUG] Unknown server action received: map_changed"});
    EXPECT_EQ(game->stay().map_filename, "world_test.tmx");
}

}  // namespace
}  // namespace vd
