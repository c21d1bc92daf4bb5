// The play loop over loopback: rewards for kills, death and the return to the spawn, potions,
// regeneration, and the base protocol kept for a client that did not opt in. The map is the flat
// stand-in; the start position is (1200, 895).
#include "server/core/server_paths.h"
#include "server/db/character_store.h"
#include "server/db/database.h"
#include "server/db/inventory_store.h"
#include "server/world/level_table.h"
#include "server/world/play_loop_rules.h"
#include "play_loop_scenario.h"
#include "support/tmx_text.h"

#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <random>
#include <thread>

namespace vd::test {
namespace {

using namespace std::chrono_literals;

TEST_F(PlayLoopScenario, AKillPaysExperienceAndGoldAndALevelKeptAcrossARestart) {
    write_catalogues(Json::array({{{"kind", "prey"}, {"x", 1300}}}));
    start_server();
    const Json record = new_character("hunter01", "Hunter");
    Played p = play("hunter01", record["id"], ALL_FEATURES);
    // Opting in brings the current state.
    auto vitals = p.log->take("player_vitals");
    ASSERT_TRUE(vitals);
    EXPECT_EQ((*vitals)["data"], (Json{{"hp", 100}, {"max_hp", 100}, {"mp", 50}, {"max_mp", 50}}));
    auto progress = p.log->take("character_update");
    ASSERT_TRUE(progress);
    EXPECT_EQ((*progress)["character"]["stats"]["XP"], 0);
    EXPECT_EQ((*progress)["character"]["stats"]["XP_NEXT"], 100);

    ASSERT_EQ(attack(p, first_enemy(p.entered)).value("action", ""), "attack_ok");
    auto reward = p.log->take("reward");
    ASSERT_TRUE(reward);
    EXPECT_EQ((*reward)["data"], (Json{{"xp", 150}, {"gold", 5}, {"enemy_name", "Dummy"}, {"level", 2}, {"level_up", true}}));
    auto update = p.log->take("character_update");
    ASSERT_TRUE(update);
    const Json stats = (*update)["character"]["stats"];
    // 150 XP: level 2 at 100, 50 towards the 200 of the next; each level adds ATT 2, STR 2, DEF 1,
    // VIT 1, END 1 and 15 maximum hit points, and heals.
    const std::pair<const char*, Json> expected[] = {{"Level", 2}, {"XP", 50},  {"XP_NEXT", 200}, {"gold", 5},
                                                     {"ATT", 12},  {"STR", 12}, {"DEF", 5},       {"VIT", 11},
                                                     {"END", 11},  {"MAX_HP", 115}, {"HP", 115}};
    for (const auto& [key, value] : expected) EXPECT_EQ(stats[key], value) << key;
    auto healed = p.log->take("player_vitals");
    ASSERT_TRUE(healed);
    EXPECT_EQ((*healed)["data"]["hp"], 115);
    EXPECT_EQ((*healed)["data"]["max_hp"], 115);

    p.c->close();
    restart_server();
    auto again = connect();
    auto list = again->login("hunter01", "secret1");
    ASSERT_TRUE(list);
    const Json kept = (*list)["characters"][0]["stats"];
    EXPECT_EQ(kept["Level"], 2);
    EXPECT_EQ(kept["gold"], 5);
    EXPECT_EQ(kept["MAX_HP"], 115);
    again->close();
    Played back = play("hunter01", record["id"], ALL_FEATURES);
    auto resumed = back.log->take("character_update");
    ASSERT_TRUE(resumed);
    EXPECT_EQ((*resumed)["character"]["stats"]["XP"], 50);
}

TEST_F(PlayLoopScenario, AFallenCharacterIsLeftAloneCannotActAndReturnsToTheSpawnWithFullHealth) {
    // The brute notices only a player whose box reaches it: at 1290, not at the start (1200).
    write_catalogues(Json::array({{{"kind", "brute"}, {"x", 1400}}}));
    start_server();
    const Json watcher_record = new_character("watch01", "Watcher");
    const Json victim_record = new_character("victim01", "Victim");
    Played watcher = play("watch01", watcher_record["id"], ALL_FEATURES);
    Played victim = play("victim01", victim_record["id"], ALL_FEATURES);
    const Json potion = inventory_item(victim, "health_potion");
    std::this_thread::sleep_for(300ms);
    victim.c->send_json(Json{{"action", "update_state"}, {"data", {{"position", {1290, 895}}, {"direction", "right"}}}});

    auto bite = victim.log->take("player_damaged");
    ASSERT_TRUE(bite);
    const auto fell_at = std::chrono::steady_clock::now();
    std::optional<Json> vitals;
    do vitals = victim.log->take("player_vitals");
    while (vitals && (*vitals)["data"]["hp"] != 0);
    ASSERT_TRUE(vitals);

    // While down: attacks and items refused, position reports dropped, no more bites.
    const Json refused = attack(victim, first_enemy(victim.entered));
    EXPECT_EQ(refused.value("message", ""), "You have fallen");
    const Json no_potion = send_and_take(victim, Json{{"action", "use_item"}, {"data", {{"inventory_item_id", potion["id"]}}}},
                                         "item_use_refused");
    EXPECT_EQ(no_potion.value("message", ""), "You have fallen");
    EXPECT_EQ(no_potion.value("status", ""), "error");
    victim.c->send_json(Json{{"action", "update_state"}, {"data", {{"position", {1250, 895}}, {"direction", "left"}}}});

    auto back = victim.log->take("player_respawn", 30.0);
    ASSERT_TRUE(back);
    EXPECT_GE(std::chrono::steady_clock::now() - fell_at, 2500ms);
    // A bite while down would have come before the return.
    EXPECT_EQ(victim.log->count("player_damaged"), 1u);
    EXPECT_EQ((*back)["data"]["x"], victim_record["x"]);
    EXPECT_EQ((*back)["data"]["y"], victim_record["y"]);
    EXPECT_EQ((*back)["data"]["hp"], 100);
    EXPECT_EQ((*back)["data"]["max_hp"], 100);
    auto restored = victim.log->take("player_vitals");
    ASSERT_TRUE(restored);
    EXPECT_EQ((*restored)["data"]["hp"], 100);

    // The other player saw it walk up to the brute and come back at the spawn, never the report made while down.
    std::vector<Json> seen;
    const auto take_updates = [&](double timeout, bool until_back) {
        while (auto update = watcher.log->take("player_update", timeout)) {
            if ((*update)["player"]["id"] != victim_record["id"]) continue;
            seen.push_back((*update)["player"]["x"]);
            if (until_back && seen.back() == victim_record["x"]) return;
        }
    };
    take_updates(30.0, true);
    // Whatever else the server sent the watcher came before the answer to a request made now.
    watcher.c->send_json(Json{{"action", "get_inventory"}, {"data", Json::object()}});
    ASSERT_TRUE(watcher.log->take("inventory_data", 30.0));
    take_updates(0.0, false);
    EXPECT_EQ(seen, (std::vector<Json>{1290.0, victim_record["x"]}));
}

// A fallen character stays fallen until its return at the spawn, whatever it sends meanwhile: a
// new entry of itself, a new login, or a second opt-in without the "death" rules.
TEST_F(PlayLoopScenario, DeathCannotBeDodged) {
    write_catalogues(Json::array({{{"kind", "brute"}, {"x", 1400}}}));
    // The fall lasts long enough that even a slow build sends its dodge before the return is due.
    options.return_delay = 8.0;
    start_server();
    struct Case {
        const char* dodge;
        bool enters_again;
        std::function<Played(Played& p, const std::string& user, const Json& id)> act;
    };
    const Case cases[] = {
        {"re-selects itself", true, [](Played& p, const std::string&, const Json& id) {
             p.c->send_json(Json{{"action", "select_character"}, {"data", {{"char_id", id}}}});
             auto entered = p.log->take("enter_game_ok", 10.0);
             EXPECT_TRUE(entered);
             if (entered) p.entered = *entered;
             p.c->send_json(Json{{"action", "client_features"}, {"features", ALL_FEATURES}});
             return std::move(p);
         }},
        {"logs in again", true, [this](Played& p, const std::string& user, const Json& id) {
             p.c->close();
             return play(user, id, ALL_FEATURES);
         }},
        {"opts in again without death", false, [](Played& p, const std::string&, const Json&) {
             p.c->send_json(Json{{"action", "client_features"}, {"features", {"vitals", "rewards"}}});
             return std::move(p);
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dodge);
        const std::string user = "dodger0" + std::to_string(++n);
        const Json record = new_character(user, "Dodger" + std::string(1, char('a' + n)));
        Played p = play(user, record["id"], ALL_FEATURES);
        std::this_thread::sleep_for(300ms);
        p.c->send_json(Json{{"action", "update_state"}, {"data", {{"position", {1290, 895}}, {"direction", "right"}}}});
        ASSERT_TRUE(p.log->take("player_damaged"));
        std::optional<Json> vitals;
        do vitals = p.log->take("player_vitals");
        while (vitals && (*vitals)["data"]["hp"] != 0);
        ASSERT_TRUE(vitals);

        Played after = c.act(p, user, record["id"]);
        if (c.enters_again) {
            EXPECT_EQ(after.entered["player_data"]["stats"]["HP"], 0);
        }
        EXPECT_EQ(attack(after, first_enemy(after.entered)).value("message", ""), "You have fallen");
        auto back = after.log->take("player_respawn", 20.0);
        ASSERT_TRUE(back);
        EXPECT_EQ((*back)["data"]["x"], record["x"]);
        EXPECT_EQ((*back)["data"]["hp"], 100);
        after.c->close();
    }
}

// A character that falls far from the spawn leaves the area of those where it fell and comes into
// the area of those at the spawn: they are told as of any player coming and going.
TEST_F(PlayLoopScenario, AReturnFromAfarIsAnArrivalForThoseAtTheSpawn) {
    write_catalogues(Json::array({{{"kind", "brute"}, {"x", 3500}}}));
    start_server();
    const Json watcher_record = new_character("watch02", "Watcher");
    const Json victim_record = new_character("victim02", "Victim");
    Played watcher = play("watch02", watcher_record["id"], ALL_FEATURES);
    Played victim = play("victim02", victim_record["id"], ALL_FEATURES);
    auto entered = watcher.log->take("player_spawn");  // both start at the spawn
    ASSERT_TRUE(entered);
    EXPECT_EQ((*entered)["player"]["id"], victim_record["id"]);
    // Below the map, then next to the brute: a player put back after falling out arrives where it reports.
    std::this_thread::sleep_for(700ms);
    victim.c->send_json(Json{{"action", "update_state"}, {"data", {{"position", {1200, 1500}}, {"direction", "right"}}}});
    std::this_thread::sleep_for(100ms);
    victim.c->send_json(Json{{"action", "update_state"}, {"data", {{"position", {3390, 895}}, {"direction", "right"}}}});
    auto gone = watcher.log->take("player_despawn");
    ASSERT_TRUE(gone);
    EXPECT_EQ((*gone)["char_id"], victim_record["id"]);

    auto back = victim.log->take("player_respawn", 15.0);
    ASSERT_TRUE(back);
    auto arrived = watcher.log->take("player_spawn");  // a second time, from afar
    ASSERT_TRUE(arrived);
    EXPECT_EQ((*arrived)["player"]["id"], victim_record["id"]);
    EXPECT_EQ((*arrived)["player"]["x"], victim_record["x"]);
    EXPECT_TRUE((*arrived)["player"]["appearance"].is_object());
}

// A new character starts where the map's player spawn lets it come to rest: a spawn marked above
// the ground drops to the ground (or the platform) under it, with the point below the 128-pixel box
// on the last pixel row above the tiles.
TEST_F(PlayLoopScenario, ANewCharacterStartsOnTheGroundUnderTheMapsSpawn) {
    struct Case {
        const char* what;
        double spawn_x;
        double spawn_y;
        double start_y;
    };
    const Case cases[] = {
        {"marked high above the ground", 1200, 300, 1024 - 1 - 128},
        {"marked standing on the ground", 1200, 895, 895},
        {"marked over the platform", 700, 100, 832 - 1 - 128},
    };
    write_catalogues(Json::array());
    std::filesystem::create_directories(options.maps_dir);
    int serial = 0;
    for (const Case& c : cases) {
        // Ground on row 32 (y 1024), a platform on row 26 (y 832) over columns 20..29.
        std::ofstream(std::filesystem::path(options.maps_dir) / "sydney_a.tmx")
            << one_layer_map([](int r, int col) { return r == 32 || (r == 26 && col >= 20 && col < 30); },
                             "  <object id=\"1\" name=\"player_spawn\" x=\"" + std::to_string(c.spawn_x) + "\" y=\"" +
                                 std::to_string(c.spawn_y) + "\"/>\n");
        if (server) restart_server();
        else start_server();
        const Json record = new_character("spawn" + std::to_string(serial), "Spawn" + std::to_string(serial));
        ++serial;
        EXPECT_EQ(record.value("x", -1.0), c.spawn_x) << c.what;
        EXPECT_EQ(record.value("y", -1.0), c.start_y) << c.what;
    }
}

TEST_F(PlayLoopScenario, PotionsHealUpToTheMaximumUseUpTheStackAndRefuseWhatCannotBeUsed) {
    write_catalogues(Json::array());
    start_server();
    const Json record = new_character("drinker1", "Drinker");
    patch_stats(record["id"].get<long long>(), {{"HP", 20}});
    Played p = play("drinker1", record["id"], ALL_FEATURES);
    ASSERT_TRUE(p.log->take("player_vitals"));
    const Json potion = inventory_item(p, "health_potion")["id"];
    const Json greater = inventory_item(p, "greater_health_potion")["id"];
    const Json sword = inventory_item(p, "iron_sword")["id"];
    ASSERT_FALSE(potion.is_null());

    struct Step {
        Json item;
        long long healed;      // -1: refused with `refusal`
        long long hp_after;
        long long potions_left;
        const char* refusal;
    };
    const Step steps[] = {
        {potion, 30, 50, 2, ""},
        {potion, 30, 80, 1, ""},
        {potion, 20, 100, 0, ""},  // never above the maximum; the last one empties the stack
        {potion, -1, 100, 0, "Item not found"},
        {greater, -1, 100, 0, "Your health is already full"},
        {sword, -1, 100, 0, "This item cannot be used"},
        {Json(), -1, 100, 0, "Missing inventory_item_id"},
    };
    for (const Step& s : steps) {
        Json data = Json::object();
        if (!s.item.is_null()) data["inventory_item_id"] = s.item;
        p.c->send_json(Json{{"action", "use_item"}, {"data", data}});
        if (s.healed >= 0) {
            auto used = p.log->take("item_used");
            ASSERT_TRUE(used) << s.hp_after;
            EXPECT_EQ((*used)["data"]["healed"], s.healed);
            EXPECT_EQ((*used)["data"]["quantity"], s.potions_left);
            auto vitals = p.log->take("player_vitals");
            ASSERT_TRUE(vitals);
            EXPECT_EQ((*vitals)["data"]["hp"], s.hp_after);
        } else {
            auto refused = p.log->take("item_use_refused");
            ASSERT_TRUE(refused) << s.refusal;
            EXPECT_EQ(refused->value("message", ""), s.refusal);
        }
        const Json left = inventory_item(p, "health_potion");
        EXPECT_EQ(left.empty() ? 0 : left["quantity"].get<long long>(), s.potions_left) << s.refusal;
    }
    EXPECT_FALSE(inventory_item(p, "greater_health_potion").empty());
}

TEST_F(PlayLoopScenario, AClientThatDidNotOptInKeepsTheBaseProtocol) {
    write_catalogues(Json::array({{{"kind", "prey"}, {"x", 1300}}, {{"kind", "brute"}, {"x", 1400}}}));
    start_server();
    const Json record = new_character("plain001", "Plain");
    // Opted in once, then entered again without the line: the opt-in does not carry over.
    Played first = play("plain001", record["id"], ALL_FEATURES);
    ASSERT_TRUE(first.log->take("player_vitals"));
    first.c->close();
    Played p = play("plain001", record["id"], Json::array());
    EXPECT_TRUE(p.entered["player_data"].is_object());

    const Json prey = first_enemy(p.entered);
    ASSERT_EQ(attack(p, prey).value("action", ""), "attack_ok");
    ASSERT_TRUE(p.log->take("enemy_death"));
    const Json potion = inventory_item(p, "health_potion");
    const Json unknown = send_and_take(p, Json{{"action", "use_item"}, {"data", {{"inventory_item_id", potion["id"]}}}}, "error");
    EXPECT_EQ(unknown.value("message", ""), "Unknown action: use_item");

    // Killed where it stands, and back on its feet there after 10 seconds with a stat update.
    std::this_thread::sleep_for(300ms);
    p.c->send_json(Json{{"action", "update_state"}, {"data", {{"position", {1290, 895}}, {"direction", "right"}}}});
    ASSERT_TRUE(p.log->take("player_damaged"));
    std::optional<Json> update;
    do update = p.log->take("character_update");
    while (update && (*update)["character"]["stats"]["HP"] != 0);
    ASSERT_TRUE(update);
    EXPECT_FALSE((*update)["character"]["stats"].contains("XP"));
    auto revived = p.log->take("character_update", 12.0);
    ASSERT_TRUE(revived);
    // The kill counted all the same: level 2 and its 115 hit points, told by the base message.
    EXPECT_EQ((*revived)["character"]["stats"]["HP"], 115);
    EXPECT_EQ((*revived)["character"]["stats"]["Level"], 2);
    for (const char* addition : {"player_vitals", "player_respawn", "reward", "item_used", "item_use_refused"})
        EXPECT_EQ(p.log->count(addition), 0u) << addition;
}

// A granted attack is shown to the players around who asked for others' swings ("swings"), with the
// side the attacker faces; not to the attacker, not to a client that did not ask, and not for a refused
// attack.
TEST_F(PlayLoopScenario, AGrantedSwingIsShownToThoseAroundWhoAskedForIt) {
    write_catalogues(Json::array({{{"kind", "prey"}, {"x", 1300}}}));
    start_server();
    const Json striker_record = new_character("swing01", "Striker");
    const Json fan_record = new_character("swing02", "Fan");
    const Json plain_record = new_character("swing03", "Plain");
    Played striker = play("swing01", striker_record["id"], Json::array({"vitals", "swings"}));
    Played fan = play("swing02", fan_record["id"], Json::array({"swings"}));
    Played plain = play("swing03", plain_record["id"], ALL_FEATURES);
    // Each connection's opt-in is taken before its answer to a request made after it.
    const auto settled = [](Played& p) {
        return !send_and_take(p, Json{{"action", "get_inventory"}, {"data", Json::object()}}, "inventory_data").empty();
    };
    for (Played* p : {&striker, &fan, &plain}) ASSERT_TRUE(settled(*p));

    ASSERT_EQ(attack(striker, first_enemy(striker.entered)).value("action", ""), "attack_ok");
    auto swing = fan.log->take("player_swing");
    ASSERT_TRUE(swing);
    EXPECT_EQ((*swing)["data"], (Json{{"id", striker_record["id"]}, {"direction", "right"}}));

    // A refused attack swings nothing for the others.
    striker.c->send_json(Json{{"action", "attack"},
                              {"data", {{"target_id", 999999}, {"position", {1200, 895}}, {"direction", "left"}}}});
    ASSERT_TRUE(striker.log->take("error"));
    for (Played* p : {&striker, &fan, &plain}) {
        ASSERT_TRUE(settled(*p));
        EXPECT_FALSE(p->log->take("player_swing", 0.0)) << p->entered["player_data"]["name"];
    }
}

// ---- the rules on their own, on a clock the test sets ----

TEST(PlayLoopRules, RegenerationWaitsFiveQuietSecondsThenGivesTwoPercentASecond) {
    std::mt19937 rng(1);
    PlayLoopRules rules(rng, 3.0);
    OnlinePlayer p;
    p.row.stats = Json{{"HP", 50}, {"MAX_HP", 100}};
    rules.on_hit(p, 0.0);
    struct Tick {
        double now;
        double hp;
    };
    const Tick ticks[] = {{1.0, 50}, {4.75, 50}, {5.0, 52}, {5.5, 52}, {6.0, 54}, {6.125, 54}};
    for (const Tick& t : ticks) {
        EXPECT_FALSE(rules.step(p, t.now, {0, 0}));
        EXPECT_EQ(number_or(p.row.stats, "HP", -1), t.hp) << t.now;
    }
    rules.on_attack(p, 6.25);  // fighting again: another five quiet seconds
    for (const Tick& t : {Tick{7.0, 54}, Tick{11.0, 54}, Tick{11.25, 56}, Tick{12.25, 58}}) {
        rules.step(p, t.now, {0, 0});
        EXPECT_EQ(number_or(p.row.stats, "HP", -1), t.hp) << t.now;
    }
    p.row.stats["HP"] = 99;
    rules.step(p, 20.0, {0, 0});
    rules.step(p, 21.0, {0, 0});
    EXPECT_EQ(number_or(p.row.stats, "HP", -1), 100);

    // A fallen character regains nothing; without the return addition it gets up where it lies.
    p.row.stats["HP"] = 0;
    p.row.x = 777;
    rules.on_hit(p, 30.0);
    rules.step(p, 39.5, {0, 0});
    EXPECT_EQ(number_or(p.row.stats, "HP", -1), 0);
    EXPECT_FALSE(rules.step(p, 40.0, {0, 0}));
    EXPECT_EQ(number_or(p.row.stats, "HP", -1), 100);
    EXPECT_EQ(p.row.x, 777);
}

TEST(LevelTable, ExperienceRaisesTheLevelAtEachThreshold) {
    struct Case {
        long long level, xp, gained_xp;
        long long level_after, xp_after;
        int levels;
    };
    const Case cases[] = {
        {1, 0, 99, 1, 99, 0},  {1, 0, 100, 2, 0, 1},  {1, 50, 350, 3, 100, 2}, {3, 10, 0, 3, 10, 0},
        {49, 0, 100000, 50, 4999, 1},  // the top level keeps experience one short of the next threshold
    };
    for (const Case& c : cases) {
        CharacterRow row;
        row.stats = Json{{"Level", c.level}, {"HP", 40}, {"MAX_HP", 100}, {"ATT", 10}};
        row.xp = c.xp;
        EXPECT_EQ(LevelTable::add_xp(row, c.gained_xp), c.levels) << c.level << "+" << c.gained_xp;
        EXPECT_EQ(row.stats["Level"], c.level_after);
        EXPECT_EQ(row.xp, c.xp_after);
        EXPECT_EQ(row.stats["ATT"], 10 + 2 * c.levels);
        EXPECT_EQ(row.stats["MAX_HP"], 100 + 15 * c.levels);
        EXPECT_EQ(row.stats["HP"], c.levels > 0 ? 100 + 15 * c.levels : 40);  // a new level heals
    }
}

// The first schema, as databases written before any migration hold it.
constexpr const char* V1_SCHEMA = R"sql(
    CREATE TABLE accounts (id INTEGER PRIMARY KEY, first_name TEXT NOT NULL, last_name TEXT NOT NULL,
        username TEXT NOT NULL UNIQUE, email TEXT NOT NULL UNIQUE, password_hash TEXT NOT NULL,
        created_at INTEGER NOT NULL);
    CREATE TABLE characters (id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL REFERENCES accounts(id),
        name TEXT NOT NULL UNIQUE, gender TEXT NOT NULL, hair TEXT, hair_color TEXT,
        clothing_style TEXT NOT NULL, gear TEXT NOT NULL, stats TEXT NOT NULL, map_id INTEGER NOT NULL,
        x REAL NOT NULL, y REAL NOT NULL, direction TEXT NOT NULL DEFAULT 'right', created_at INTEGER NOT NULL);
    CREATE TABLE inventory_items (id INTEGER PRIMARY KEY, character_id INTEGER NOT NULL, item_id TEXT NOT NULL,
        slot_position INTEGER NOT NULL, quantity INTEGER NOT NULL DEFAULT 1, current_durability REAL,
        max_durability REAL);
    CREATE TABLE equipment (character_id INTEGER NOT NULL, slot TEXT NOT NULL,
        inventory_item_id INTEGER NOT NULL);
)sql";

// A database file written by an older server: the schema and rows of `sql`, removed at the end.
class OldDatabase {
public:
    explicit OldDatabase(const std::string& sql) {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("valdrenn_migration_" + std::to_string(rd()) + ".db");
        sqlite3* raw = nullptr;
        EXPECT_EQ(sqlite3_open(path_.string().c_str(), &raw), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
        sqlite3_close(raw);
    }
    ~OldDatabase() {
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path_.string() + suffix);
    }
    std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// A database of the first schema: level and gold move from the stats into their columns.
TEST(CharacterMigration, LevelAndGoldComeFromTheOldStatsAndBadValuesGetDefaults) {
    const OldDatabase old(std::string(V1_SCHEMA) + R"sql(
        INSERT INTO accounts VALUES (1, 'A', 'B', 'old', 'old@example.org', 'x', 0);
        INSERT INTO characters VALUES
            (1, 1, 'Veteran', 'Male', NULL, NULL, 'Clothing1', '{}', '{"Level": 7, "gold": 42, "HP": 90}', 100001, 1, 2, 'right', 0),
            (2, 1, 'Garbled', 'Male', NULL, NULL, 'Clothing1', '{}', 'not json', 100001, 1, 2, 'right', 0),
            (3, 1, 'Odd', 'Male', NULL, NULL, 'Clothing1', '{}', '{"Level": "seven", "gold": -5}', 100001, 1, 2, 'right', 0);
        PRAGMA user_version = 1;
    )sql");
    Database db(old.path());
    EXPECT_EQ(db.schema_version(), Database::SCHEMA_VERSION);
    CharacterStore characters(db);
    struct Case {
        long long id;
        long long level, gold;
    };
    for (const Case& c : {Case{1, 7, 42}, Case{2, 1, 0}, Case{3, 1, 0}}) {
        auto row = characters.find(c.id);
        ASSERT_TRUE(row) << c.id;
        EXPECT_EQ(row->stats["Level"], c.level) << c.id;
        EXPECT_EQ(row->stats["gold"], c.gold) << c.id;
        EXPECT_EQ(row->xp, 0) << c.id;
    }
    EXPECT_EQ(characters.find(1)->stats["HP"], 90);
}

// A database of the second schema: rows keep their ids and contents, rows whose character is gone
// are dropped, and from then on no id is given out twice, even the highest one after its row went.
TEST(CharacterMigration, IdsAreNeverReusedAfterTheMigration) {
    const OldDatabase old(std::string(V1_SCHEMA) + R"sql(
        ALTER TABLE characters ADD COLUMN level INTEGER NOT NULL DEFAULT 1;
        ALTER TABLE characters ADD COLUMN xp INTEGER NOT NULL DEFAULT 0;
        ALTER TABLE characters ADD COLUMN gold INTEGER NOT NULL DEFAULT 0;
        INSERT INTO accounts VALUES (1, 'A', 'B', 'old', 'old@example.org', 'x', 0);
        INSERT INTO characters VALUES
            (1, 1, 'Keeper', 'Male', NULL, NULL, 'Clothing1', '{}', '{"HP": 90}', 100001, 1, 2, 'left', 0, 4, 17, 30),
            (3, 1, 'Last', 'Female', 'Hair1', NULL, 'Clothing1', '{}', '{}', 100001, 5, 6, 'right', 0, 1, 0, 0);
        INSERT INTO inventory_items VALUES (5, 1, 'iron_sword', 0, 1, 50, 50), (9, 3, 'slime_gel', 0, 12, NULL, NULL),
            (11, 7, 'slime_gel', 0, 3, NULL, NULL);
        INSERT INTO equipment VALUES (1, 'weapon_slot', 5), (7, 'weapon_slot', 11);
        PRAGMA user_version = 2;
    )sql");
    Database db(old.path());
    EXPECT_EQ(db.schema_version(), Database::SCHEMA_VERSION);
    CharacterStore characters(db);
    InventoryStore bag(db);
    auto keeper = characters.find(1);
    ASSERT_TRUE(keeper);
    EXPECT_EQ(keeper->name, "Keeper");
    EXPECT_EQ(keeper->direction, "left");
    EXPECT_EQ(keeper->stats["Level"], 4);
    EXPECT_EQ(keeper->xp, 17);
    EXPECT_EQ(keeper->stats["gold"], 30);
    EXPECT_EQ(keeper->stats["HP"], 90);
    EXPECT_EQ(characters.find(3)->hair, "Hair1");
    EXPECT_EQ(bag.equipped(1).at("weapon_slot"), 5);
    EXPECT_EQ(bag.items(3).at(0).quantity, 12);
    EXPECT_TRUE(bag.items(7).empty());  // its character was deleted while foreign keys were off
    EXPECT_TRUE(bag.equipped(7).empty());

    // The highest ids go, then new rows come: they get new ids.
    bag.remove(3, 9);
    ASSERT_TRUE(characters.remove(3, 1));
    CharacterRow row;
    row.account_id = 1;
    row.name = "Newcomer";
    const auto id = characters.create(row);
    ASSERT_TRUE(id);
    EXPECT_GT(*id, 3);
    InventoryRow item;
    item.character_id = *id;
    item.item_id = "slime_gel";
    EXPECT_GT(bag.insert(item), 11);
    EXPECT_EQ(db.prepare("PRAGMA foreign_key_check").step(), false);
}

}  // namespace
}  // namespace vd::test
