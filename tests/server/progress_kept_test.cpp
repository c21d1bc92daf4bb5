// Nothing a player earns is lost: progress across every way out of the world, saves that fail
// half-way (faults injected with SQLite triggers on a second connection to the server's database),
// loot into a full bag, and the fall that a new entry does not undo.
#include "play_loop_scenario.h"
#include "server/db/inventory_store.h"
#include "support/loopback_server.h"

#include <sqlite3.h>

#include <csignal>
#include <functional>
#include <thread>

namespace vd::test {
namespace {

using namespace std::chrono_literals;

class ProgressKept : public PlayLoopScenario {
protected:
    void SetUp() override {
        PlayLoopScenario::SetUp();
        write_catalogues(Json::array({{{"kind", "prey"}, {"x", 1300}}}),
                         Json::array({{{"item_id", "slime_gel"}, {"min", 2}, {"max", 2}}}));
    }

    // What a character has earned, as a connection sees it.
    struct Progress {
        Json level, xp, gold, att;
        std::vector<long long> bag;  // the ids of its items
        bool operator==(const Progress&) const = default;
    };
    friend std::ostream& operator<<(std::ostream& out, const Progress& p) {
        out << "level " << p.level << " xp " << p.xp << " gold " << p.gold << " ATT " << p.att << " bag";
        for (long long id : p.bag) out << ' ' << id;
        return out;
    }

    // Reads the progress from the "character_update" that comes with opting in to the rewards.
    static Progress progress_of(Played& p) {
        Progress out;
        auto update = p.log->take("character_update");
        EXPECT_TRUE(update);
        if (!update) return out;
        const Json& stats = (*update)["character"]["stats"];
        out.level = stats["Level"];
        out.xp = stats["XP"];
        out.gold = stats["gold"];
        out.att = stats["ATT"];
        const Json inv = send_and_take(p, Json{{"action", "get_inventory"}, {"data", Json::object()}}, "inventory_data");
        for (const Json& item : inv["data"]["items"]) out.bag.push_back(item["id"].get<long long>());
        return out;
    }

    // Kills the prey: a level, experience, gold and two slime gels.
    static Progress earn(Played& p) {
        p.log->take("character_update");  // the one opting in brought
        EXPECT_EQ(attack(p, an_enemy(p)).value("action", ""), "attack_ok");
        EXPECT_TRUE(p.log->take("item_dropped_from_enemy"));
        EXPECT_TRUE(p.log->take("reward"));
        return progress_of(p);
    }

    // Closes the connection and waits until the server has taken its character out of the world.
    static void close_and_wait_for_leave(Played& p, const std::string& name) {
        LineCapture lines;
        p.c->close();
        EXPECT_TRUE(wait_until([&] { return lines.count("[Server] " + name + " left the world") == 1; }));
    }

    // Enters again on the same connection with that character and opts in to everything.
    static void select(Played& p, const Json& char_id) {
        p.c->send_json(Json{{"action", "select_character"}, {"data", {{"char_id", char_id}}}});
        auto entered = p.log->take("enter_game_ok", 10.0);
        ASSERT_TRUE(entered);
        p.entered = *entered;
        p.c->send_json(Json{{"action", "client_features"}, {"features", ALL_FEATURES}});
    }
};

TEST_F(ProgressKept, ProgressSurvivesEveryWayOut) {
    options.handle_signals = true;  // the server's own SIGTERM handling
    start_server();
    struct Case {
        const char* way_out;
        // Leaves the world from `p` by this way and enters again with `hero`; the connection playing.
        std::function<Played(Played& p, const std::string& user, const Json& hero, const Json& alt)> out_and_in;
    };
    const Case cases[] = {
        {"re-select the same character", [](Played& p, const std::string&, const Json& hero, const Json&) {
             select(p, hero);
             return std::move(p);
         }},
        {"select another and come back", [](Played& p, const std::string&, const Json& hero, const Json& alt) {
             select(p, alt);
             p.log->take("character_update");
             select(p, hero);
             return std::move(p);
         }},
        {"take-over by a second login", [this](Played&, const std::string& user, const Json& hero, const Json&) {
             return play(user, hero, ALL_FEATURES);
         }},
        {"connection closed", [this](Played& p, const std::string& user, const Json& hero, const Json&) {
             close_and_wait_for_leave(p, p.entered["player_data"]["name"].get<std::string>());
             return play(user, hero, ALL_FEATURES);
         }},
        {"SIGTERM and restart", [this](Played& p, const std::string& user, const Json& hero, const Json&) {
             std::raise(SIGTERM);
             server->wait();
             p.c->close();
             server.reset();
             start_server();
             return play(user, hero, ALL_FEATURES);
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way_out);
        const std::string user = "keeper0" + std::to_string(++n);
        auto setup = new_account(user);
        const Json hero = create_character(*setup, "Hero" + std::string(1, char('a' + n)))["id"];
        const Json alt = create_character(*setup, "Alt" + std::string(1, char('a' + n)))["id"];
        setup->close();

        Played p = play(user, hero, ALL_FEATURES);
        const Progress earned = earn(p);
        ASSERT_EQ(earned.level, 2);
        ASSERT_EQ(earned.gold, 5);
        Played back = c.out_and_in(p, user, hero, alt);
        EXPECT_EQ(progress_of(back), earned);
        back.c->close();
    }
}

// A kill's loot goes on entry by entry: a full bag refuses what needs a slot, what still stacks is
// taken, and the player is told once; an item the catalogue lacks is skipped, not called a full bag.
TEST_F(ProgressKept, LootIntoAFullBagKeepsWhatStillStacks) {
    struct Case {
        const char* what;
        Json loot;
        bool full_bag;
        std::size_t told_full;
    };
    const Case cases[] = {
        {"full bag", Json::array({{{"item_id", "leather_cap"}}, {{"item_id", "slime_gel"}}}), true, 1},
        {"unknown item", Json::array({{{"item_id", "no_such_item"}}, {{"item_id", "slime_gel"}}}), false, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_catalogues(Json::array({{{"kind", "prey"}, {"x", 1300}}}), c.loot);
        start_server();
        const std::string user = "looter0" + std::to_string(++n);
        const Json record = new_character(user, "Looter" + std::string(1, char('a' + n)));
        {
            // A gel stack with room, then caps up to the last slot.
            Database db(options.db_path);
            InventoryStore bag(db);
            const long long id = record["id"].get<long long>();
            InventoryRow row;
            row.character_id = id;
            row.item_id = "slime_gel";
            row.slot_position = *bag.first_free_slot(id);
            bag.insert(row);
            row.item_id = "leather_cap";
            while (c.full_bag && bag.first_free_slot(id)) {
                row.slot_position = *bag.first_free_slot(id);
                bag.insert(row);
            }
        }
        Played p = play(user, record["id"], ALL_FEATURES);
        ASSERT_EQ(attack(p, an_enemy(p)).value("action", ""), "attack_ok");
        auto dropped = p.log->take("item_dropped_from_enemy");
        ASSERT_TRUE(dropped);
        EXPECT_EQ((*dropped)["data"]["item"]["item_id"], "slime_gel");
        EXPECT_EQ((*dropped)["data"]["item"]["quantity"], 2);  // one more on the stack of 1
        ASSERT_TRUE(p.log->take("reward"));
        EXPECT_EQ(p.log->count("inventory_full"), c.told_full);
        EXPECT_EQ(p.log->count("item_dropped_from_enemy"), 1u);
        p.c->close();
        server->stop();
        server.reset();
    }
}

// Faults injected into the server's database through a connection of the test's own.
class SaveFaults : public ProgressKept {
protected:
    void sql(const std::string& text) {
        char* error = nullptr;
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(options.db_path.c_str(), &raw), SQLITE_OK);
        sqlite3_busy_timeout(raw, 5000);
        const int rc = sqlite3_exec(raw, text.c_str(), nullptr, nullptr, &error);
        const std::string message = error ? error : "";
        sqlite3_free(error);
        sqlite3_close(raw);
        ASSERT_EQ(rc, SQLITE_OK) << message;
    }
    // From now on the `nth` UPDATE of a character row (counted from now, 1 first) is aborted, and
    // every one after it too until heal() is called.
    void break_update(int nth) {
        sql("CREATE TABLE fault_count (n INTEGER); INSERT INTO fault_count VALUES (0);"
            "CREATE TRIGGER fault_counter AFTER UPDATE ON characters BEGIN UPDATE fault_count SET n = n + 1; END;"
            "CREATE TRIGGER fault BEFORE UPDATE ON characters WHEN (SELECT n FROM fault_count) >= " +
            std::to_string(nth - 1) + " BEGIN SELECT RAISE(ABORT, 'injected fault'); END;");
    }
    void heal() { sql("DROP TRIGGER fault; DROP TRIGGER fault_counter; DROP TABLE fault_count;"); }

    // The character's row as saved: level, experience, gold, x and the attack stat.
    Json saved(const Json& char_id) {
        Database db(options.db_path);
        CharacterStore characters(db);
        auto row = characters.find(char_id.get<long long>());
        if (!row) return Json();
        return Json{{"level", row->stats["Level"]}, {"xp", row->xp}, {"gold", row->stats["gold"]}, {"x", row->x},
                    {"ATT", row->stats["ATT"]}};
    }
};

// A save that fails as a character leaves keeps the whole old row, does not end the server, and is
// written once the database takes it again (the writer keeps trying).
TEST_F(SaveFaults, AFailedLeaveKeepsTheOldRowWholeAndIsWrittenLater) {
    options.save_interval = 3600;  // the only save points: the leave, and the stop
    start_server();
    struct Case {
        int nth;         // which UPDATE fails
        bool new_after;  // the row right after the leave: all new (the leave needed fewer) or all old
    };
    int n = 0;
    for (const Case c : {Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE(c.nth);
        const std::string user = "faulty0" + std::to_string(++n);
        const Json record = new_character(user, "Faulty" + std::string(1, char('a' + n)));
        const Json old_row = saved(record["id"]);
        Played p = play(user, record["id"], ALL_FEATURES);
        earn(p);
        p.c->send_json(Json{{"action", "update_state"}, {"data", {{"position", {1240, 895}}, {"direction", "left"}}}});
        break_update(c.nth);
        LineCapture lines;
        p.c->close();
        ASSERT_TRUE(wait_until([&] { return lines.count_prefix("[Server] Faulty") > 0 && lines.count_prefix("[Server] Faulty" + std::string(1, char('a' + n)) + " left the world") == 1; }));
        if (c.new_after) {
            // The leave's one UPDATE was allowed: the whole new row, once the writer has written it.
            EXPECT_TRUE(wait_until([&] { return saved(record["id"])["level"] == 2; })) << saved(record["id"]);
            const Json after_leave = saved(record["id"]);
            EXPECT_EQ(after_leave["xp"], 50);
            EXPECT_EQ(after_leave["gold"], 5);
            EXPECT_EQ(after_leave["ATT"], 12);
        } else {
            // The writer failed and keeps trying; meanwhile the row is the whole old one.
            ASSERT_TRUE(wait_until([&] { return lines.count_prefix("[Server] Save failed, trying again") > 0; }));
            EXPECT_EQ(saved(record["id"]), old_row);
        }
        heal();
        // Still serving, and the state is kept for the next save point.
        auto other = new_account("bystander" + std::to_string(n));
        ASSERT_TRUE(other->connected());
        other->close();
        if (!c.new_after) {
            // Entering again starts from the state it left with, not the old row.
            Played back = play(user, record["id"], ALL_FEATURES);
            EXPECT_EQ(progress_of(back).level, 2);
            close_and_wait_for_leave(back, "Faulty" + std::string(1, char('a' + n)));
        }
        EXPECT_TRUE(wait_until([&] { return saved(record["id"])["level"] == 2; })) << saved(record["id"]);
        const Json final_row = saved(record["id"]);
        EXPECT_EQ(final_row["level"], 2);
        EXPECT_EQ(final_row["xp"], 50);
        EXPECT_EQ(final_row["gold"], 5);
        EXPECT_EQ(final_row["ATT"], 12);
    }
}

// A periodic save whose commit fails leaves every player to be saved again, not only the one it
// failed on.
TEST_F(SaveFaults, AFailedPeriodicSaveLeavesEveryoneToTheNext) {
    options.save_interval = 1;
    start_server();
    std::vector<Json> ids;
    std::vector<Played> players;
    for (const char* name : {"Walkera", "Walkerb", "Walkerc"}) {
        const std::string user = std::string("user") + name;
        ids.push_back(new_character(user, name)["id"]);
        players.push_back(play(user, ids.back(), ALL_FEATURES));
    }
    LineCapture lines;
    // The third UPDATE of the next save fails: the rows before it were written (one UPDATE a row,
    // or two), and the transaction is rolled back.
    break_update(3);
    for (std::size_t i = 0; i < players.size(); ++i)
        players[i].c->send_json(
            Json{{"action", "update_state"}, {"data", {{"position", {1230.0 + double(i), 895}}, {"direction", "left"}}}});
    ASSERT_TRUE(wait_until([&] { return lines.count_prefix("[Server] Save failed, trying again") > 0; }));
    // The transaction was rolled back whole: nobody's new position is in the database yet.
    for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_NE(saved(ids[i])["x"], 1230.0 + double(i)) << i;
    heal();
    // Nobody moves again: the next save point must still write all three.
    EXPECT_TRUE(wait_until([&] {
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (saved(ids[i])["x"] != 1230.0 + double(i)) return false;
        return true;
    })) << saved(ids[0]) << saved(ids[1]) << saved(ids[2]);
}

// The character and its starting items are one: a failure between them leaves no character, and
// the name is free for the next try.
TEST_F(SaveFaults, ACharacterIsCreatedWithItsStartingItemsOrNotAtAll) {
    start_server();
    auto c = new_account("creator1");
    sql("CREATE TRIGGER fault BEFORE INSERT ON inventory_items BEGIN SELECT RAISE(ABORT, 'injected fault'); END;");
    auto refused = ask(*c, Json{{"action", "create_character"}, {"data", {{"name", "Weaponless"}, {"gender", "Male"}}}},
                       "character_created");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->value("message", ""), "Server error");
    sql("DROP TRIGGER fault;");
    const Json record = create_character(*c, "Weaponless");
    ASSERT_TRUE(record.is_object());
    ASSERT_TRUE(record.contains("id")) << record.dump();
    Database db(options.db_path);
    InventoryStore bag(db);
    EXPECT_EQ(bag.items(record["id"].get<long long>()).size(), 4u);  // the sword, potions, greater potion, cap
    EXPECT_EQ(bag.equipped(record["id"].get<long long>()).count("weapon_slot"), 1u);
}

// A potion is taken from the bag before it heals: its write is queued before any save of the
// healed stats, so while the database refuses the bag's write it keeps both the potion and the old
// hit points, and once it takes them both are written.
TEST_F(SaveFaults, APotionIsWrittenAsTakenBeforeItsHeal) {
    options.save_interval = 1;
    start_server();
    const Json record = new_character("drinker1", "Drinker");
    const long long id = record["id"].get<long long>();
    patch_stats(id, Json{{"HP", 50}});
    Played p = play("drinker1", record["id"], ALL_FEATURES);
    const Json potion = inventory_item(p, "health_potion");
    ASSERT_TRUE(potion.contains("id"));
    const auto stored_potions = [&] {
        Database db(options.db_path);
        auto st = db.prepare("SELECT quantity FROM inventory_items WHERE id = ?1");
        st.bind(1, potion["id"].get<long long>());
        return st.step() ? st.column_int(0) : 0;
    };
    const auto stored_hp = [&] {
        Database db(options.db_path);
        return number_or(CharacterStore(db).find(id)->stats, "HP", 0);
    };
    LineCapture lines;
    sql("CREATE TRIGGER fault BEFORE UPDATE ON inventory_items BEGIN SELECT RAISE(ABORT, 'injected fault'); END;");
    const Json used = send_and_take(p, Json{{"action", "use_item"}, {"data", {{"inventory_item_id", potion["id"]}}}}, "item_used");
    EXPECT_EQ(used["data"]["quantity"], potion["quantity"].get<int>() - 1);
    EXPECT_GT(used["data"]["healed"], 0);
    ASSERT_TRUE(wait_until([&] { return lines.count_prefix("[Server] Save failed, trying again") > 0; }));
    close_and_wait_for_leave(p, "Drinker");  // its save, with the healed hit points, queues behind
    // 50, or a little more from regeneration after 5 quiet seconds; never with the potion's heal.
    const double healed = used["data"]["healed"].get<double>();
    EXPECT_EQ(stored_potions(), potion["quantity"]);
    EXPECT_LT(stored_hp(), 50 + healed);
    sql("DROP TRIGGER fault;");
    EXPECT_TRUE(wait_until([&] { return stored_hp() >= 50 + healed; })) << stored_hp();
    EXPECT_EQ(stored_potions(), potion["quantity"].get<int>() - 1);
}

}  // namespace
}  // namespace vd::test
