// Travel through portals over loopback (the "travel" addition): refused out of reach and unknown to a
// connection that did not opt in; a travel moves the character to the partner map, tells the watchers
// on both maps, and the map and position are kept over a logout.
#include "server/core/server_paths.h"
#include "server/db/database.h"
#include "server_fixture.h"
#include "support/loopback_server.h"
#include "support/tmx_text.h"

#include <chrono>
#include <fstream>
#include <thread>

namespace vd::test {
namespace {

class TravelProtocol : public ServerFixture {
protected:
    static constexpr long long MAP_A = 100001;
    static constexpr long long MAP_B = 100002;
    // Both maps: ground from row 32 (y 1024) and a portal whose disc (radius 60) is centred at (400, 960).
    static constexpr double NEAR_PORTAL_X = 340;
    static constexpr double STANDING_Y = 895;
    static constexpr double ARRIVAL_X = 600;  // beside the partner portal, outside its disc

    static std::string portal_to(long long map_id) {
        return R"(  <object id="1" name="portal" x="370" y="930" width="60" height="60">
   <properties>
    <property name="radius" type="float" value="0.2"/>
    <property name="target_map" type="int" value=")" + std::to_string(map_id) + R"("/>
    <property name="target_x" type="int" value="600"/>
    <property name="target_y" type="int" value="895"/>
   </properties>
  </object>
  <object id="2" name="player_spawn" x="1200" y="895"><point/></object>
)";
    }

    void SetUp() override {
        ServerFixture::SetUp();
        options.maps_dir = (dir / "maps").string();
        options.data_dir = (dir / "data").string();
        std::filesystem::create_directories(options.maps_dir);
        std::filesystem::create_directories(options.data_dir);
        const auto ground = [](int row, int) { return row >= 32; };
        std::ofstream(options.maps_dir + "/a.tmx") << one_layer_map(ground, portal_to(MAP_B));
        std::ofstream(options.maps_dir + "/b.tmx") << one_layer_map(ground, portal_to(MAP_A));
        std::filesystem::copy_file(vd::source_data_dir() + "/items.json", options.data_dir + "/items.json");
        std::ifstream in(vd::source_data_dir() + "/enemies.json");
        Json enemies = Json::parse(in);
        enemies["maps"] = Json{{std::to_string(MAP_A), {{"file", "a.tmx"}, {"use_map_spawns", false}, {"spawns", Json::array()}}},
                               {std::to_string(MAP_B), {{"file", "b.tmx"}, {"use_map_spawns", false}, {"spawns", Json::array()}}}};
        std::ofstream(options.data_dir + "/enemies.json") << enemies.dump(1);
        start_server();
    }

    struct Player {
        std::unique_ptr<GameClient> client;
        std::shared_ptr<MessageLog> log;
        Json id;
    };

    // A character standing at x on `map`, opted in to travel when `travel`, after the start of play
    // (its request for the map state, which takes a travelling character back to a map other than
    // MAP_A).
    Player join(const std::string& user, const std::string& name, long long map, double x, bool travel = true) {
        Player p;
        p.client = new_account(user);
        p.id = create_character(*p.client, name)["id"];
        {
            Database db(options.db_path);
            db.prepare("UPDATE characters SET map_id = ?1, x = ?2, y = ?3 WHERE id = ?4")
                .bind(1, map).bind(2, x).bind(3, STANDING_Y).bind(4, p.id.get<long long>()).run();
        }
        auto reply = ask(*p.client, Json{{"action", "select_character"}, {"data", {{"char_id", p.id}}}}, "enter_game_ok");
        EXPECT_TRUE(reply);
        p.client->set_char_id(p.id);
        p.log = MessageLog::watch(*p.client);
        if (travel) p.client->send_json(Json{{"action", "client_features"}, {"features", {"travel"}}});
        p.client->send_json(Json{{"action", "request_map_state"}});
        if (travel && map != MAP_A) {
            EXPECT_TRUE(p.log->take("map_changed")) << name;
        }
        EXPECT_TRUE(p.log->take("map_snapshot")) << name;
        return p;
    }

    // Asks to travel; the reply with the action expected ("error" for a failure report).
    // Logs in again on a new connection and enters with the character: it enters at MAP_A's spawn,
    // and the start of play of a travelling client takes it to where it was last; that "map_changed".
    std::optional<Json> enter_again_and_travel_home(const std::string& user, const Json& char_id) {
        auto back = connect();
        EXPECT_TRUE(back->login(user, "secret1"));
        auto entered = ask(*back, Json{{"action", "select_character"}, {"data", {{"char_id", char_id}}}}, "enter_game_ok");
        EXPECT_TRUE(entered);
        if (!entered) return std::nullopt;
        EXPECT_EQ((*entered)["player_data"]["map_id"], MAP_A);
        auto log = MessageLog::watch(*back);
        back->send_json(Json{{"action", "client_features"}, {"features", {"travel"}}});
        back->send_json(Json{{"action", "request_map_state"}});
        return log->take("map_changed");
    }

    static std::optional<Json> use_portal(Player& p, const std::string& expected) {
        p.client->send_json(Json{{"action", "use_portal"}});
        return p.log->take(expected);
    }
};

TEST_F(TravelProtocol, WithoutTheOptInUsePortalIsAnUnknownAction) {
    Player ann = join("annuser", "Ann", MAP_A, NEAR_PORTAL_X, false);
    auto reply = use_portal(ann, "error");
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)["message"], "Unknown action: use_portal");
}

TEST_F(TravelProtocol, APortalOutOfReachIsRefused) {
    Player ann = join("annuser", "Ann", MAP_A, 1200);
    auto reply = use_portal(ann, "portal_refused");
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, (Json{{"action", "portal_refused"}, {"status", "error"}, {"message", "No portal in reach"}}));
}

TEST_F(TravelProtocol, ATravelMovesTheCharacterTellsBothMapsAndSurvivesALogout) {
    // Cid first: entering, it stands on MAP_A's spawn until its start of play takes it to MAP_B.
    Player cid = join("ciduser", "Cid", MAP_B, 700);
    Player bob = join("bobuser", "Bob", MAP_A, 700);
    Player ann = join("annuser", "Ann", MAP_A, NEAR_PORTAL_X);
    ASSERT_TRUE(bob.log->take("player_spawn"));  // Ann appears beside Bob

    auto reply = use_portal(ann, "map_changed");
    ASSERT_TRUE(reply);
    const Json& record = (*reply)["player_data"];
    EXPECT_EQ(record["map_id"], MAP_B);
    EXPECT_EQ(record["x"], ARRIVAL_X);
    EXPECT_EQ(record["y"], STANDING_Y);
    EXPECT_EQ(record["id"], ann.id);
    EXPECT_TRUE((*reply)["enemies"].is_array());

    auto gone = bob.log->take("player_despawn");
    ASSERT_TRUE(gone);
    EXPECT_EQ((*gone)["char_id"], ann.id);
    auto came = cid.log->take("player_spawn");
    ASSERT_TRUE(came);
    EXPECT_EQ((*came)["player"]["id"], ann.id);
    EXPECT_EQ((*came)["player"]["map_id"], MAP_B);

    // At once again: too soon. A second later: beside the partner portal, not in it, so no way straight back.
    auto again = use_portal(ann, "portal_refused");
    ASSERT_TRUE(again);
    EXPECT_EQ((*again)["message"], "Too soon after the last travel");
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    again = use_portal(ann, "portal_refused");
    ASSERT_TRUE(again);
    EXPECT_EQ((*again)["message"], "No portal in reach");

    ann.client->close();
    auto home = enter_again_and_travel_home("annuser", ann.id);
    ASSERT_TRUE(home);
    EXPECT_EQ((*home)["player_data"]["map_id"], MAP_B);
    EXPECT_EQ((*home)["player_data"]["x"], ARRIVAL_X);
    EXPECT_EQ((*home)["player_data"]["y"], STANDING_Y);
}

// A character saved on MAP_B enters at MAP_A's spawn, the one map every client knows, since
// "enter_game_ok" comes before the client says what it speaks. At the start of play (its request
// for the map state) a connection that opted in to travel is taken back to where it was saved, and
// the report it sent for MAP_A meanwhile is out of date, not an error; any other connection stays at
// MAP_A's spawn, saved there, and plays there.
TEST_F(TravelProtocol, ACharacterSavedAwayFromTheBaseMapEntersWhereItsClientCanDrawIt) {
    struct Case {
        const char* what;
        std::optional<Json> features;  // the "client_features" sent; none: a base client
        bool taken_back;
    };
    const Case cases[] = {
        {"a client that travels", Json{"travel", "chat"}, true},
        {"a base client", std::nullopt, false},
        {"a client that speaks other additions", Json{"chat", "vitals"}, false},
    };
    constexpr double SPAWN_X = 1200;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string user = "awayuser" + std::to_string(++n);
        auto client = new_account(user);
        const Json id = create_character(*client, "Away" + std::string(1, static_cast<char>('a' + n)))["id"];
        {
            Database db(options.db_path);
            db.prepare("UPDATE characters SET map_id = ?1, x = ?2, y = ?3 WHERE id = ?4")
                .bind(1, MAP_B).bind(2, ARRIVAL_X).bind(3, STANDING_Y).bind(4, id.get<long long>()).run();
        }
        auto entered = ask(*client, Json{{"action", "select_character"}, {"data", {{"char_id", id}}}}, "enter_game_ok");
        ASSERT_TRUE(entered);
        EXPECT_EQ((*entered)["player_data"]["map_id"], MAP_A);
        EXPECT_EQ((*entered)["player_data"]["x"], SPAWN_X);
        EXPECT_EQ((*entered)["player_data"]["y"], STANDING_Y);
        client->set_char_id(id);
        auto log = MessageLog::watch(*client);
        if (c.features) client->send_json(Json{{"action", "client_features"}, {"features", *c.features}});
        // The start of play, as the base protocol has it: the map state, then a report where it stands.
        client->send_json(Json{{"action", "request_map_state"}});
        client->send_json(Json{{"action", "update_state"},
                               {"data", {{"position", {SPAWN_X, STANDING_Y}}, {"direction", "right"}, {"map_id", MAP_A}}}});
        ASSERT_TRUE(log->take("map_snapshot"));
        client->send_json(Json{{"action", "get_inventory"}, {"data", Json::object()}});
        ASSERT_TRUE(log->take("inventory_data"));  // every answer to what came before has arrived
        EXPECT_EQ(log->count("map_changed"), c.taken_back ? 1u : 0u);
        EXPECT_EQ(log->count("error"), 0u) << "the report for MAP_A was refused";
        if (c.taken_back) {
            auto home = log->take("map_changed", 0.1);
            ASSERT_TRUE(home);
            EXPECT_EQ((*home)["player_data"]["map_id"], MAP_B);
            EXPECT_EQ((*home)["player_data"]["x"], ARRIVAL_X);
        }
        // The place is saved where it now plays.
        const double saved_x = c.taken_back ? ARRIVAL_X : SPAWN_X;
        const long long saved_map = c.taken_back ? MAP_B : MAP_A;
        EXPECT_TRUE(wait_until([&] {
            Database db(options.db_path);
            Statement row = db.prepare("SELECT map_id, x FROM characters WHERE id = ?1");
            row.bind(1, id.get<long long>());
            return row.step() && row.column_int(0) == saved_map && row.column_double(1) == saved_x;
        })) << "not saved on map " << saved_map << " at x " << saved_x;
        client->close();
    }
}

// A character entering again before its travel is written plays on the map it travelled to, with the
// position there, from the writer's queue: it enters at the vale's spawn as every character saved away
// from it does, and the start of play of a travelling connection takes it back there.
TEST_F(TravelProtocol, AnEntryBeforeTheTravelIsWrittenStartsOnTheNewMap) {
    Player ann = join("annuser", "Ann", MAP_A, NEAR_PORTAL_X);
    {
        Database db(options.db_path);
        db.prepare("CREATE TRIGGER no_saves BEFORE UPDATE ON characters BEGIN SELECT RAISE(ABORT, 'injected fault'); END")
            .run();
    }
    LineCapture lines;
    ASSERT_TRUE(use_portal(ann, "map_changed"));
    ASSERT_TRUE(wait_until([&] { return lines.count_prefix("[Server] Save failed, trying again") > 0; }));
    ann.client->close();
    ASSERT_TRUE(wait_until([&] { return lines.count("[Server] Ann left the world") == 1; }));
    auto home = enter_again_and_travel_home("annuser", ann.id);
    ASSERT_TRUE(home);
    EXPECT_EQ((*home)["player_data"]["map_id"], MAP_B);
    EXPECT_EQ((*home)["player_data"]["x"], ARRIVAL_X);
    Database db(options.db_path);
    db.prepare("DROP TRIGGER no_saves").run();
}

}  // namespace
}  // namespace vd::test
