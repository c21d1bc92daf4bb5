#pragma once
// A loopback server on the flat stand-in map with catalogues of the test's own, and the steps of
// play the play-loop tests share: log in and enter, attack, read the bag. The start is (1200, 895).
#include "server/core/server_paths.h"
#include "server/db/character_store.h"
#include "server/db/database.h"
#include "server_fixture.h"

#include <fstream>

namespace vd::test {

inline const Json ALL_FEATURES = Json::array({"vitals", "death", "rewards", "potions"});

class PlayLoopScenario : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        use_flat_world();
    }

    // The real items with a starting bag of a sword, three potions, a greater potion and a cap;
    // enemies that stand still: "prey" dies at the first hit and pays 150 XP and 5 gold, "brute"
    // kills with one bite whoever touches it. `prey_loot`: what a prey drops.
    void write_catalogues(const Json& spawns, const Json& prey_loot = Json::array()) {
        std::ifstream in(vd::source_data_dir() + "/items.json");
        Json items = Json::parse(in);
        items["starting_items"] = Json::array({{{"item_id", "iron_sword"}, {"equip", true}},
                                               {{"item_id", "health_potion"}, {"quantity", 3}},
                                               {{"item_id", "greater_health_potion"}},
                                               {{"item_id", "leather_cap"}}});
        std::ofstream(options.data_dir + "/items.json") << items.dump(1);
        auto still = [](double health, double damage, double aggro) {
            return Json{{"name", "Dummy"}, {"health", health}, {"damage", damage}, {"speed", 0},
                        {"aggro_range", aggro}, {"attack_cooldown", 0.3}, {"sprite_scale", 1.5},
                        {"actions", {{"idle", {{"sprite_path", "assets/images/enemies/slime/idle.png"}, {"frame_count", 4}}}}},
                        {"loot", Json::array()}};
        };
        Json prey = still(5, 0, 0);
        prey["xp"] = 150;
        prey["gold"] = {{"min", 5}, {"max", 5}};
        prey["loot"] = prey_loot;
        Json enemies = {{"kinds", {{"prey", prey}, {"brute", still(100000, 500, 100)}}},
                        {"maps", {{"100001", {{"file", "sydney_a.tmx"}, {"spawns", spawns}}}}}};
        std::ofstream(options.data_dir + "/enemies.json") << enemies.dump(1);
    }

    struct Played {
        std::unique_ptr<GameClient> c;
        std::shared_ptr<MessageLog> log;
        Json entered;
    };

    // Logs in on a new connection, enters with the character and opts in to `features` (none: a
    // client of the base protocol).
    Played play(const std::string& user, const Json& char_id, const Json& features) {
        Played p;
        p.c = connect();
        EXPECT_TRUE(p.c->login(user, "secret1"));
        p.log = MessageLog::watch(*p.c);
        p.c->send_json(Json{{"action", "select_character"}, {"data", {{"char_id", char_id}}}});
        auto entered = p.log->take("enter_game_ok", 10.0);
        EXPECT_TRUE(entered);
        if (entered) p.entered = *entered;
        p.c->set_char_id(char_id);
        if (!features.empty()) p.c->send_json(Json{{"action", "client_features"}, {"features", features}});
        return p;
    }

    // A new account with one character; returns the character's record.
    Json new_character(const std::string& user, const std::string& name) {
        auto c = new_account(user);
        Json record = create_character(*c, name);
        c->close();
        return record;
    }

    // Changes stored stats of a character while the server is down.
    void patch_stats(long long char_id, const Json& patch) {
        server->stop();
        {
            Database db(options.db_path);
            CharacterStore characters(db);
            auto row = characters.find(char_id);
            ASSERT_TRUE(row);
            for (auto it = patch.begin(); it != patch.end(); ++it) row->stats[it.key()] = it.value();
            characters.save_state(row->id, row->x, row->y, row->direction, row->stats);
        }
        start_server();
    }

    static Json send_and_take(Played& p, const Json& message, const std::string& action) {
        p.c->send_json(message);
        auto reply = p.log->take(action);
        return reply ? *reply : Json::object();
    }
    static Json attack(Played& p, const Json& target) {
        p.c->send_json(Json{{"action", "attack"},
                            {"data", {{"target_id", target}, {"position", {1200, 895}}, {"direction", "right"}}}});
        for (int i = 0; i < 2; ++i) {
            auto ok = p.log->take("attack_ok", 0.5);
            if (ok) return *ok;
            if (auto error = p.log->take("error", 0.5)) return *error;
        }
        return Json::object();
    }
    // The first enemy of an entry's list (null when the list is empty or missing).
    static Json first_enemy(const Json& entered) {
        const Json* enemies = find_field(entered, "enemies");
        if (!enemies || !enemies->is_array() || enemies->empty() || !(*enemies)[0].is_object()) return nullptr;
        return (*enemies)[0].value("id", Json());
    }
    // The first enemy of the entry, or, when it had none (one killed just before has not come back
    // yet), the next that appears.
    static Json an_enemy(Played& p) {
        Json id = first_enemy(p.entered);
        if (!id.is_null()) return id;
        auto spawned = p.log->take("enemy_spawn", 10.0);
        EXPECT_TRUE(spawned) << "no enemy on the map";
        return spawned ? (*spawned)["data"].value("id", Json()) : Json();
    }
    static Json inventory_item(Played& p, const std::string& item_id) {
        const Json inv = send_and_take(p, Json{{"action", "get_inventory"}, {"data", Json::object()}}, "inventory_data");
        for (const Json& item : inv["data"]["items"])
            if (item["item_id"] == item_id) return item;
        return Json::object();
    }
};

}  // namespace vd::test
