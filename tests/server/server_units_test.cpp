// The server's parts on their own: line framing, login throttling, command line, map geometry,
// enemy behaviour and the inventory rules on an in-memory database.
#include "server/core/login_throttle.h"
#include "server/core/server_options.h"
#include "server/core/server_paths.h"
#include "server/db/database.h"
#include "server/db/inventory_store.h"
#include "server/db/pg_statement.h"
#include "server/db/save_writer.h"
#include "server/net/flush_scheduler.h"
#include "server/net/limit_log.h"
#include "server/net/line_buffer.h"
#include "server/world/inventory.h"
#include "server/world/map_geometry.h"
#include "server/world/server_enemy.h"
#include "support/loopback_server.h"
#include "server_fixture.h"
#include "support/tmx_text.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <tuple>
#include <fstream>
#include <random>
#include <set>

namespace vd {
namespace {

TEST(LineBuffer, CutsLinesAcrossReadsAndSkipsBlankOnes) {
    LineBuffer buf;
    std::vector<std::string> lines;
    ASSERT_TRUE(buf.feed("{\"a\":1}\n  {\"b\"", lines));
    ASSERT_TRUE(buf.feed(":2}\r\n\n \t \r\n{\"c\":3}", lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"{\"a\":1}", "{\"b\":2}"}));
    ASSERT_TRUE(buf.feed("\n", lines));
    EXPECT_EQ(lines.back(), "{\"c\":3}");
    EXPECT_EQ(buf.pending(), 0u);
}

TEST(LineBuffer, ALineBeyondTheCapOverflowsWhetherFinishedOrNot) {
    std::vector<std::string> lines;
    LineBuffer exact(16);
    EXPECT_TRUE(exact.feed(std::string(16, 'x') + "\n", lines));
    EXPECT_EQ(lines.size(), 1u);
    LineBuffer over(16);
    EXPECT_FALSE(over.feed(std::string(17, 'x') + "\n", lines));
    EXPECT_TRUE(over.overflowed());
    LineBuffer growing(16);
    EXPECT_TRUE(growing.feed(std::string(10, 'x'), lines));
    EXPECT_FALSE(growing.feed(std::string(10, 'x'), lines));  // no line feed yet, already too long
    EXPECT_FALSE(growing.feed("\n{}\n", lines));                // stays refused
}

TEST(FlushScheduler, BusyConnectionsWriteOncePerIntervalOnPhasesSpreadOverIt) {
    using namespace std::chrono_literals;
    asio::io_context io;
    const auto interval = std::chrono::duration_cast<FlushScheduler::Clock::duration>(4ms);
    FlushScheduler flusher(io, interval);
    const auto start = FlushScheduler::Clock::now() + 1s;
    // Every key gets a phase of its own among the four; a busy connection (one that writes at each
    // due time) keeps its phase and writes exactly one interval apart.
    std::set<FlushScheduler::Clock::duration::rep> phases;
    for (std::uint64_t key = 0; key < 8; ++key) {
        auto last = start;
        auto due = flusher.due_time(key, last, last);
        EXPECT_GE(due - last, interval / 2) << key;
        EXPECT_LE(due - last, interval + interval / 2) << key;
        phases.insert(((due - start) % interval).count());
        for (int n = 0; n < 5; ++n) {
            const auto next = flusher.due_time(key, due, due + 50us);  // the write happened just after its time
            EXPECT_EQ(next - due, interval) << key;
            due = next;
        }
    }
    EXPECT_EQ(phases.size(), FlushScheduler::PHASES);
    // A connection that has been quiet for long writes at its next phase point, within one interval.
    const auto later = start + 10s;
    const auto due = flusher.due_time(3, start, later);
    EXPECT_GE(due, later);
    EXPECT_LT(due - later, interval);
}

TEST(LoginThrottle, FiveFailuresWithinAMinuteLockTheNameForAMinute) {
    LoginThrottle t;
    for (int i = 0; i < 4; ++i) t.record_failure("Bob", 100 + i);
    EXPECT_FALSE(t.blocked("bob", 104));
    t.record_failure("BOB", 104);
    EXPECT_TRUE(t.blocked("bob", 104));
    EXPECT_TRUE(t.blocked("Bob", 163.9));
    EXPECT_FALSE(t.blocked("bob", 164.1));
    EXPECT_FALSE(t.blocked("alice", 104));

    LoginThrottle slow;  // failures spread over more than a minute never lock
    for (int i = 0; i < 10; ++i) slow.record_failure("carl", i * 20.0);
    EXPECT_FALSE(slow.blocked("carl", 200));

    LoginThrottle reset;  // a success forgets earlier failures
    for (int i = 0; i < 4; ++i) reset.record_failure("dora", i);
    reset.record_success("dora");
    reset.record_failure("dora", 5);
    EXPECT_FALSE(reset.blocked("dora", 5));
}

// A limit that acts a thousand times a second prints one line per interval, and the next line
// printed counts the ones held back.
TEST(LimitLog, OneLinePerKindAndIntervalWithTheCountOfTheRest) {
    double now = 0;
    LimitLog log([&] { return now; }, 10.0);
    struct Step {
        double at;
        const char* kind;
        const char* printed;  // nullptr: held back
    };
    const Step steps[] = {
        {0, "cap", "cap 1"},    {1, "cap", nullptr},   {9.9, "cap", nullptr},
        {2, "login", "login 4"},  // another kind is not held back by the first
        {10, "cap", "cap 5 (and 2 more since the last such line)"},
        {30, "cap", "cap 6"},
    };
    test::LineCapture lines;
    int n = 0;
    for (const Step& s : steps) {
        now = s.at;
        const std::size_t before = lines.size();
        log.note(s.kind, std::string(s.kind) + " " + std::to_string(++n));
        const auto printed = lines.lines_since(before);
        if (s.printed) {
            EXPECT_EQ(printed, std::vector<std::string>{s.printed}) << n;
        } else {
            EXPECT_TRUE(printed.empty()) << n;
        }
    }
}

TEST(CommandLine, OptionsHelpAndErrors) {
    auto parse = [](std::vector<const char*> args) {
        args.insert(args.begin(), "valdrenn-server");
        return parse_command_line(static_cast<int>(args.size()), const_cast<char**>(args.data()));
    };
    auto ok = parse({"--host", "0.0.0.0", "--port", "0", "--db", "x.db", "--data", "d", "--debug-hitbox"});
    ASSERT_TRUE(ok.options);
    EXPECT_EQ(ok.options->host, "0.0.0.0");
    EXPECT_EQ(ok.options->port, 0);
    EXPECT_EQ(ok.options->db_path, "x.db");
    EXPECT_EQ(ok.options->data_dir, "d");
    EXPECT_TRUE(ok.options->debug_hitbox);
    auto limits = parse({"--login-timeout", "2.5", "--max-unauthenticated-per-address", "3", "--max-connections", "40"});
    ASSERT_TRUE(limits.options);
    EXPECT_EQ(limits.options->login_timeout, 2.5);
    EXPECT_EQ(limits.options->max_unauthenticated_per_address, 3);
    EXPECT_EQ(limits.options->max_connections, 40);
    auto defaults = parse({});
    ASSERT_TRUE(defaults.options);
    EXPECT_EQ(defaults.options->port, 5000);
    EXPECT_EQ(defaults.options->host, "127.0.0.1");
    auto help = parse({"--help"});
    EXPECT_FALSE(help.options);
    EXPECT_EQ(help.exit_code, 0);
    // Every option with its default.
    for (const char* text : {"--host", "127.0.0.1", "--port", "5000", "--db", "valdrenn.db", "postgresql://", "XDG_DATA_HOME",
                             "--data", "--maps", "--save-interval", "30", "--debug-hitbox", "--version", "--login-timeout",
                             "--max-unauthenticated-per-address", "16", "--max-connections", "2000"})
        EXPECT_NE(help.message.find(text), std::string::npos) << text;
    auto version = parse({"--version"});
    EXPECT_FALSE(version.options);
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.message.rfind("valdrenn-server 1.", 0), 0u) << version.message;
    for (auto bad : {std::vector<const char*>{"--port", "70000"}, {"--port", "12x"}, {"--port"}, {"--frobnicate"},
                     {"--save-interval", "0.5"}, {"stray"}, {"--max-connections", "0"}, {"--login-timeout", "-1"}}) {
        auto r = parse(bad);
        EXPECT_FALSE(r.options) << bad.front();
        EXPECT_EQ(r.exit_code, 2) << bad.front();
        EXPECT_NE(r.message.find("Usage: valdrenn-server"), std::string::npos) << bad.front();
    }
}

TEST(DatabasePlace, APostgresqlUriIsPrintedWithoutItsPasswordAndItsParametersAreNumbered) {
    struct Case {
        const char* where;
        bool postgresql;
        const char* printed;
    };
    for (const Case& c : {Case{"server-data/valdrenn.db", false, "server-data/valdrenn.db"},
                          Case{"postgresql://game@db.example:5433/valdrenn", true, "postgresql://game@db.example:5433/valdrenn"},
                          Case{"postgres://game:s3cret@db:5432/v", true, "postgres://game:***@db:5432/v"},
                          Case{"postgresql://db/v?user=game&password=s3cret&sslmode=require", true,
                               "postgresql://db/v?user=game&password=***&sslmode=require"},
                          Case{"postgresql://game:a:b@db/v?password=x", true, "postgresql://game:***@db/v?password=***"},
                          Case{"postgresql://db:5432/v?application_name=a@b", true, "postgresql://db:5432/v?application_name=a@b"}}) {
        EXPECT_EQ(Database::is_postgresql_uri(c.where), c.postgresql) << c.where;
        EXPECT_EQ(Database::printable(c.where), c.printed) << c.where;
    }
    EXPECT_EQ(PgStatement::numbered_parameters("SELECT a FROM t WHERE b = ?1 AND c = ?12"),
              "SELECT a FROM t WHERE b = $1 AND c = $12");
    EXPECT_EQ(PgStatement::numbered_parameters("UPDATE t SET a = ? WHERE b = ? AND c = '?1'"),
              "UPDATE t SET a = $1 WHERE b = $2 AND c = '?1'");
}

// Started where it may not write (a service's working folder, /), the server keeps its database in
// the user's data folder.
TEST(CommandLine, DatabaseDefaultsToTheWorkingFolderOrTheUsersDataFolder) {
    namespace fs = std::filesystem;
    const fs::path saved_cwd = fs::current_path();
    const fs::path scratch = fs::temp_directory_path() / ("vd_db_default_" + std::to_string(::getpid()));
    fs::remove_all(scratch);
    fs::create_directories(scratch / "work");
    const char* old_data_home = std::getenv("XDG_DATA_HOME");
    const std::string saved_data_home = old_data_home ? old_data_home : "";
    ::setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1);

    fs::current_path(scratch / "work");
    EXPECT_EQ(default_db_path(), "valdrenn.db");
    const char* args[] = {"valdrenn-server"};
    EXPECT_EQ(parse_command_line(1, const_cast<char**>(args)).options->db_path, "valdrenn.db");
    fs::permissions(scratch / "work", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_EQ(default_db_path(), (scratch / "data/valdrenn/valdrenn.db").string());
    const char* with_db[] = {"valdrenn-server", "--db", "mine.db"};
    EXPECT_EQ(parse_command_line(3, const_cast<char**>(with_db)).options->db_path, "mine.db");

    fs::current_path(saved_cwd);
    if (old_data_home) ::setenv("XDG_DATA_HOME", saved_data_home.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
    fs::permissions(scratch / "work", fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(scratch);
}

TEST(MapGeometry, TheClientsLandingRuleOnFlatGround) {
    const MapGeometry g = MapGeometry::flat();  // ground from row 32 (y 1024), 32-pixel tiles
    // Standing with the point below the box on the last row above the ground is a resting place, and
    // a drop from any height comes to rest there too.
    struct Case {
        double x;
        double y;
        std::optional<double> rest;
    };
    const Case cases[] = {
        {1200, 895, 895.0}, {1200, 400, 895.0}, {1200, 894.5, 895.0}, {1200, 0, 895.0},
        {-400, 400, std::nullopt},  // off the map's side: falls out
        {-100, 400, 895.0},         // the right part of the box is over the ground
    };
    for (const Case& c : cases) EXPECT_EQ(g.player_landing_y(c.x, c.y), c.rest) << c.x << ", " << c.y;
    ASSERT_EQ(g.surfaces().size(), 1u);
    const Surface& s = g.surfaces()[0];
    EXPECT_EQ(s.ground_y, 1024);
    // An enemy's box ends where the ground begins, level with the feet of a player standing there.
    EXPECT_EQ(s.enemy_feet, 1024);
    EXPECT_LT(s.enemy_feet - 32, 895 + 128);
    EXPECT_GT(s.enemy_feet, 895);
}

// A map editor may save the layer's "collision" flag as text: the server reads it as the game does.
TEST(MapGeometry, ACollisionFlagSavedAsTextCounts) {
    struct Case {
        const char* flag;  // the property's attributes
        std::optional<double> rest;
    };
    const Case cases[] = {
        {R"(type="bool" value="true")", 895.0}, {R"(value="true")", 895.0}, {R"(value="TRUE")", 895.0},
        {R"(value="false")", std::nullopt},   {R"(type="bool" value="false")", std::nullopt},
    };
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("vd_text_flag_" + std::to_string(::getpid()) + ".tmx");
    for (const Case& c : cases) {
        std::string text = test::one_layer_map([](int row, int) { return row == 32; }, "");
        const std::string typed = R"(type="bool" value="true")";
        text.replace(text.find(typed), typed.size(), c.flag);
        std::ofstream(path) << text;
        const MapGeometry g = MapGeometry::load(path.string());
        EXPECT_EQ(g.player_landing_y(1200, 400), c.rest) << c.flag;
    }
    std::filesystem::remove(path);
}

TEST(MapGeometry, TheGeneratedMapsSpawnsStandOnItsSurfaces) {
    const std::string path = std::string(VALDRENN_BUILD_DIR) + "/client/assets/maps/sydney_a.tmx";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "the asset pack is not built";
    const MapGeometry g = MapGeometry::load(path);
    ASSERT_TRUE(g.player_spawn());
    EXPECT_EQ(g.player_spawn()->first, 1200);
    EXPECT_EQ(g.player_landing_y(1200, g.player_spawn()->second), g.player_spawn()->second);
    ASSERT_FALSE(g.enemy_spawns().empty());
    for (const EnemySpawnPoint& p : g.enemy_spawns()) {
        // A spawn point inside solid ground takes the surface on top of it, as the server does.
        const Surface* s = g.surface_below(p.x, p.y);
        if (!s) s = g.ground_at(p.x);
        ASSERT_TRUE(s) << p.kind << " at " << p.x;
        EXPECT_GE(p.x, s->left) << p.kind;
        EXPECT_LT(p.x, s->right) << p.kind;
        EXPECT_TRUE(g.solid_at(p.x, s->ground_y));
        EXPECT_FALSE(g.solid_at(p.x, s->ground_y - 1));
    }
}

class EnemyBehaviour : public ::testing::Test {
protected:
    EnemyKind kind = [] {
        EnemyKind k;
        k.kind = "wolf";
        k.name = "Wolf";
        k.health = 40;
        k.damage = 7;
        k.speed = 120;
        k.aggro_range = 300;
        k.attack_cooldown = 1.0;
        return k;
    }();
    std::mt19937 rng{3};
    // On a stretch from x 1000 to 1400 (box left edges), feet at 943.
    ServerEnemy make(double x) { return ServerEnemy(1, kind, 100001, x, 943, 1000, 1400); }
};

TEST_F(EnemyBehaviour, PatrolsItsStretchWithoutLeavingIt) {
    ServerEnemy e = make(1200);
    std::set<std::string> states;
    for (int i = 0; i < 3000; ++i) {
        e.step(0.04, {}, rng);
        states.insert(e.state());
        ASSERT_GE(e.x(), 1000);
        ASSERT_LE(e.x(), 1400);
        ASSERT_EQ(e.y(), 943 - 32);
    }
    EXPECT_TRUE(states.count("idle"));
    EXPECT_TRUE(states.count("patrol"));
    EXPECT_FALSE(states.count("chase"));
}

TEST_F(EnemyBehaviour, ChasesANearbyPlayerToTheEdgeAndBitesOnlyWhenTouching) {
    ServerEnemy e = make(1250);
    const std::vector<PlayerView> far_right = {{7, 1600, 895, true}};  // centres 398 px apart
    e.step(0.04, far_right, rng);
    EXPECT_NE(e.state(), "chase");
    const std::vector<PlayerView> beyond_edge = {{7, 1440, 895, true}};  // 238 px: noticed
    for (int i = 0; i < 200; ++i) EXPECT_TRUE(e.step(0.04, beyond_edge, rng).empty());
    EXPECT_EQ(e.state(), "chase");
    EXPECT_EQ(e.x(), 1400);  // stops at the end of its stretch, never touching
    // A player whose box overlaps the enemy's: it bites, then waits out its cooldown.
    const std::vector<PlayerView> touching = {{7, 1300, 895, true}};
    ServerEnemy biter = make(1350);
    auto first = biter.step(0.04, touching, rng);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].char_id, 7);
    EXPECT_EQ(first[0].damage, 7);
    EXPECT_EQ(biter.state(), "attack");
    int bites = 0;
    for (int i = 0; i < 25; ++i) bites += static_cast<int>(biter.step(0.04, touching, rng).size());
    EXPECT_EQ(bites, 1);  // one more after 1.0 s of 25 x 0.04 s
    // A player at 0 hit points is left alone.
    ServerEnemy calm = make(1350);
    EXPECT_TRUE(calm.step(0.04, {{7, 1300, 895, false}}, rng).empty());
}

TEST_F(EnemyBehaviour, UpdatesCarryOnlyWhatChanged) {
    ServerEnemy e = make(1200);
    EXPECT_FALSE(e.changed_since_sent());
    e.take_damage(5, 9);
    EXPECT_TRUE(e.changed_since_sent());
    const Json u = e.update_record();
    EXPECT_EQ(u["health"], 35.0);
    EXPECT_FALSE(u.contains("actions"));
    e.mark_sent();
    EXPECT_FALSE(e.changed_since_sent());
    EXPECT_TRUE(e.full_record().contains("actions"));
}

TEST(ItemCatalogue, WholeNumberValuesAreSentAsIntegers) {
    const ItemCatalogue items = ItemCatalogue::from_json(Json{
        {"items", Json::array({{{"item_id", "a"}, {"value", 12}}, {{"item_id", "b"}, {"value", 12.0}},
                               {{"item_id", "c"}, {"value", 2.5}}, {{"item_id", "d"}}})}});
    const std::pair<const char*, const char*> cases[] = {{"a", "12"}, {"b", "12"}, {"c", "2.5"}, {"d", "0"}};
    for (const auto& [id, text] : cases) {
        ASSERT_TRUE(items.find(id)) << id;
        EXPECT_EQ(items.find(id)->seed_data["value"].dump(), text) << id;
    }
}

// A database file of one test, removed with its journal once every connection to it has closed.
struct TestDbFile {
    std::string path = (std::filesystem::temp_directory_path() /
                        ("inventory_rules_" + std::to_string(::getpid()) + ".db")).string();
    TestDbFile() { clear(); }
    ~TestDbFile() { clear(); }
    void clear() const {
        std::error_code ec;
        for (const char* end : {"", "-wal", "-shm"}) std::filesystem::remove(path + end, ec);
    }
};

class InventoryRules : public ::testing::Test {
protected:
    TestDbFile file;  // a file: the save writer has a connection of its own
    Database db{file.path};
    SaveWriter writer{file.path, "inventory-test"};
    InventoryStore store{db};
    ItemCatalogue items = ItemCatalogue::from_json(Json{
        {"items", Json::array({{{"item_id", "sword"}, {"item_type", "weapon"}, {"name", "Sword"}, {"stats", {{"attack_range", 120}, {"damage", 5}}}},
                               {{"item_id", "ring"}, {"item_type", "ring"}, {"name", "Ring"}, {"stats", {{"ATT", 2}, {"DEF", 1.5}, {"note", "shiny"}}}},
                               {{"item_id", "gel"}, {"item_type", "material"}, {"name", "Gel"}, {"stackable", true}}})},
        {"starting_items", Json::array({{{"item_id", "sword"}, {"equip", true}}})}});
    Inventory inv{store, items, writer};
    long long char_id = 0;

    void SetUp() override {
        db.prepare("INSERT INTO accounts (first_name, last_name, username, email, password_hash, created_at) "
                   "VALUES ('a', 'b', 'user', 'u@x.y', 'h', 0)").run();
        db.prepare("INSERT INTO characters (account_id, name, gender, clothing_style, gear, stats, map_id, x, y, created_at) "
                   "VALUES (1, 'Hero', 'Male', 'Clothing1', '{}', '{}', 100001, 0, 0, 0)").run();
        char_id = db.last_insert_id();
        enter();
    }
    // The character enters: its bag is read from the database.
    void enter() { inv.load(char_id, std::nullopt); }
    // The database once the writer has written every change queued so far.
    InventoryStore& written() {
        EXPECT_EQ(writer.drain(10.0), 0u);
        return store;
    }
};

TEST_F(InventoryRules, StartingWeaponSetsTheReach) {
    inv.give_starting_items(char_id);
    enter();
    const WeaponInfo w = inv.equipped_weapon(char_id);
    EXPECT_EQ(w.attack_range, 120);
    EXPECT_EQ(w.damage, 5);
    const Json data = inv.inventory_data(char_id);
    EXPECT_EQ(data["equipped"]["weapon_slot"], data["items"][0]["id"]);
}

TEST_F(InventoryRules, StacksFillUpAndAFullBagChangesNothing) {
    auto first = inv.add_item(char_id, "gel", 60);
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)["quantity"], 60);
    auto more = inv.add_item(char_id, "gel", 39);  // up to 99 on the same stack
    ASSERT_TRUE(more);
    EXPECT_EQ((*more)["id"], (*first)["id"]);
    EXPECT_EQ((*more)["quantity"], 99);
    auto next = inv.add_item(char_id, "gel", 1);  // a full stack starts another
    ASSERT_TRUE(next);
    EXPECT_NE((*next)["id"], (*first)["id"]);
    for (int i = 2; i < InventoryStore::BAG_SLOTS; ++i) ASSERT_TRUE(inv.add_item(char_id, "ring"));
    const Json before = inv.inventory_data(char_id);
    EXPECT_FALSE(inv.add_item(char_id, "ring"));
    EXPECT_FALSE(inv.add_item(char_id, "nothing_like_it"));
    EXPECT_EQ(inv.inventory_data(char_id), before);
}

// Loot lands on the first stack of its kind with room for all of it, else in a new slot; a full
// bag refuses only what would need a new slot.
TEST_F(InventoryRules, AddItemFindsAStackWithRoom) {
    using Stacks = std::vector<std::pair<std::string, int>>;  // kind and quantity, in slot order
    struct Case {
        const char* name;
        Stacks before;
        bool full_bag;  // rings fill every slot the stacks leave free
        std::string kind;
        int count;
        bool accepted;
        Stacks after;
    };
    const Case cases[] = {
        {"empty bag", {}, false, "gel", 5, true, {{"gel", 5}}},
        {"onto the stack", {{"gel", 60}}, false, "gel", 39, true, {{"gel", 99}}},
        {"full stack starts another", {{"gel", 99}}, false, "gel", 1, true, {{"gel", 99}, {"gel", 1}}},
        {"full first stack, room in the second", {{"gel", 99}, {"gel", 10}}, false, "gel", 1, true, {{"gel", 99}, {"gel", 11}}},
        {"no stack with room for all", {{"gel", 97}}, false, "gel", 5, true, {{"gel", 97}, {"gel", 5}}},
        {"lowest stack with room", {{"gel", 99}, {"gel", 95}, {"gel", 50}}, false, "gel", 4, true,
         {{"gel", 99}, {"gel", 99}, {"gel", 50}}},
        {"full bag, stackable with room", {{"gel", 99}, {"gel", 50}}, true, "gel", 3, true, {{"gel", 99}, {"gel", 53}}},
        {"full bag, full stack", {{"gel", 99}}, true, "gel", 1, false, {{"gel", 99}}},
        {"full bag, other kind", {{"gel", 50}}, true, "ring", 1, false, {{"gel", 50}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        written();
        db.prepare("DELETE FROM inventory_items").run();
        int slot = 0;
        for (const auto& [kind, quantity] : c.before) {
            InventoryRow row;
            row.character_id = char_id;
            row.item_id = kind;
            row.slot_position = slot++;
            row.quantity = quantity;
            store.insert(row);
        }
        enter();
        if (c.full_bag) {
            for (; slot < InventoryStore::BAG_SLOTS; ++slot) ASSERT_TRUE(inv.add_item(char_id, "ring"));
        }
        EXPECT_EQ(inv.add_item(char_id, c.kind, c.count).has_value(), c.accepted);
        Stacks after;
        for (const InventoryRow& row : written().items(char_id))
            if (row.item_id != "ring") after.emplace_back(row.item_id, row.quantity);
        EXPECT_EQ(after, c.after);
    }
}

// Every change is answered from the bag in play and reaches the database through the writer, in
// order: once written, the database holds exactly the bag in play. While the writes fail, an entry
// starts from the bag queued on the writer, not from the older one in the database.
TEST_F(InventoryRules, TheDatabaseGetsTheBagInPlayInOrderAndAnEntryBeforeItStartsFromTheQueue) {
    inv.give_starting_items(char_id);
    enter();
    const auto in_database = [&] {
        InventoryStore& s = written();
        Bag bag;
        bag.rows = s.items(char_id);
        bag.equipped = s.equipped(char_id);
        return bag;
    };
    const auto same = [](const Bag& a, const Bag& b) {
        const auto key = [](const Bag& bag) {
            std::vector<std::tuple<long long, std::string, int, int>> rows;
            for (const InventoryRow& r : bag.by_slot()) rows.emplace_back(r.id, r.item_id, r.slot_position, r.quantity);
            return std::make_pair(rows, bag.equipped);
        };
        return key(a) == key(b);
    };
    const std::function<void()> steps[] = {
        [&] { ASSERT_TRUE(inv.add_item(char_id, "gel", 5)); },
        [&] { ASSERT_TRUE(inv.add_item(char_id, "gel", 7)); },  // onto the stack
        [&] { ASSERT_TRUE(inv.add_item(char_id, "ring")); },
        [&] { ASSERT_FALSE(inv.move_item(char_id, inv.bag(char_id)->at_slot(0)->id, 2)); },  // a swap
        [&] { ASSERT_FALSE(inv.move_item(char_id, inv.bag(char_id)->at_slot(1)->id, 7)); },  // onto a free slot
        [&] { ASSERT_FALSE(inv.equip_item(char_id, inv.bag(char_id)->at_slot(0)->id, Json::object())); },
        [&] { EXPECT_EQ(inv.use_one(char_id, inv.bag(char_id)->find_stack("gel", 0, 99)->id), 11); },
        [&] { ASSERT_FALSE(inv.drop_item(char_id, inv.bag(char_id)->at_slot(0)->id)); },  // the worn ring
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        steps[i]();
        EXPECT_TRUE(same(in_database(), *inv.bag(char_id)));
    }

    db.prepare("CREATE TRIGGER fault BEFORE INSERT ON inventory_items BEGIN SELECT RAISE(ABORT, 'injected fault'); END").run();
    const Bag before = in_database();
    ASSERT_TRUE(inv.add_item(char_id, "ring"));
    ASSERT_TRUE(inv.add_item(char_id, "gel", 2));
    const Json in_play = inv.inventory_data(char_id);
    ASSERT_TRUE(test::wait_until([&] { return writer.failures() > 0; }));
    inv.unload(char_id);
    EXPECT_TRUE(same(Bag{store.items(char_id), store.equipped(char_id)}, before));  // nothing written yet
    inv.load(char_id, writer.queued(char_id).bag);
    EXPECT_EQ(inv.inventory_data(char_id), in_play);
    db.prepare("DROP TRIGGER fault").run();
    EXPECT_TRUE(same(in_database(), *inv.bag(char_id)));
    EXPECT_FALSE(writer.queued(char_id).bag);
}

TEST_F(InventoryRules, RingsFillTheFirstRingSlotThenTheSecond) {
    const long long a = (*inv.add_item(char_id, "ring"))["id"].get<long long>();
    const long long b = (*inv.add_item(char_id, "ring"))["id"].get<long long>();
    const long long c = (*inv.add_item(char_id, "ring"))["id"].get<long long>();
    ASSERT_FALSE(inv.equip_item(char_id, a, Json::object()));
    ASSERT_FALSE(inv.equip_item(char_id, b, Json::object()));
    auto worn = written().equipped(char_id);
    EXPECT_EQ(worn["ring1_slot"], a);
    EXPECT_EQ(worn["ring2_slot"], b);
    ASSERT_FALSE(inv.equip_item(char_id, c, Json::object()));  // both taken: the first is replaced
    worn = written().equipped(char_id);
    EXPECT_EQ(worn["ring1_slot"], c);
    EXPECT_EQ(worn["ring2_slot"], b);
    ASSERT_FALSE(inv.unequip_item(char_id, b));
    ASSERT_FALSE(inv.equip_item(char_id, a, Json::object()));
    EXPECT_EQ(written().equipped(char_id)["ring2_slot"], a);
}

TEST_F(InventoryRules, WornItemsAddTheirStatsAndItemsInTheBagDoNot) {
    inv.give_starting_items(char_id);  // the sword, worn
    enter();
    const long long sword = store.equipped(char_id)["weapon_slot"];
    const long long a = (*inv.add_item(char_id, "ring"))["id"].get<long long>();
    const long long b = (*inv.add_item(char_id, "ring"))["id"].get<long long>();
    ASSERT_TRUE(inv.add_item(char_id, "ring"));  // a third ring stays in the bag
    ASSERT_FALSE(inv.equip_item(char_id, a, Json::object()));
    ASSERT_FALSE(inv.equip_item(char_id, b, Json::object()));

    const EquipmentStats worn = inv.equipment_stats(char_id);
    EXPECT_EQ(worn.bonus("ATT"), 4);    // both ring slots count
    EXPECT_EQ(worn.bonus("DEF"), 3.0);
    EXPECT_EQ(worn.bonus("note"), 0);   // not a number
    EXPECT_EQ(worn.bonus("damage"), 5);
    EXPECT_EQ(worn.weapon.damage, 5);
    EXPECT_EQ(worn.weapon.attack_range, 120);
    const Json base{{"ATT", 10}, {"DEF", "high"}, {"STR", 7}};
    EXPECT_EQ(worn.total(base, "ATT"), 14);
    EXPECT_EQ(worn.total(base, "DEF"), 3.0);  // a base value that is not a number counts 0
    EXPECT_EQ(worn.total(base, "STR"), 7);

    ASSERT_FALSE(inv.drop_item(char_id, a));
    ASSERT_FALSE(inv.unequip_item(char_id, sword));
    const EquipmentStats fewer = inv.equipment_stats(char_id);
    EXPECT_EQ(fewer.bonus("ATT"), 2);
    EXPECT_EQ(fewer.bonus("damage"), 0);
    EXPECT_EQ(fewer.weapon.attack_range, 100);  // bare hands
    EXPECT_EQ(fewer.weapon.damage, 0);
    EXPECT_FALSE(fewer.weapon.item_id);
}

}  // namespace
}  // namespace vd
