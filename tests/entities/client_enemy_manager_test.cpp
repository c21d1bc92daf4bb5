/*
 * Tests ClientEnemyManager, which keeps server-sent enemies as (id, Enemy) pairs in spawn order.
 * add_enemy spawns, or updates an id it already has, and update_enemy changes known ids but warns
 * on unknown ones. Ids are compared as JSON values, so their type matters. LineCapture records
 * printed lines so the exact log text can be checked, including how server strings are kept on one
 * line.
 */
#include "entities/client_enemy_manager.h"
#include "entity_test_support.h"
#include "gfx/raster.h"
#include "support/loopback_server.h"

#include <gtest/gtest.h>

namespace vd {
namespace {

using test::action;
using test::enemy_record;
using test::LineCapture;
using test::same_colour;

class ClientEnemyManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensure_media();
        tree_ = std::make_unique<test::EnemyTree>();
        tree_->write_strip("assets/images/enemies/walk.png", 4, 40, 30);
    }
    std::unique_ptr<test::EnemyTree> tree_;
    ClientEnemyManager manager;
};

// Ids are collected in stored order as JSON, so a comparison also checks their types.
Json ids_of(const ClientEnemyManager& m) {
    Json out = Json::array();
    for (const auto& [id, enemy] : m.enemies) out.push_back(id);
    return out;
}

// 17 and "17" print alike in the log but are separate entries. find picks by type: x 10 for the
// number, 20 for the string.
TEST_F(ClientEnemyManagerTest, SpawnsKeepInsertionOrderAndDistinctIdTypes) {
    LineCapture lines;
    manager.add_enemy(enemy_record(17, "idle", Json::object(), 10, 10));
    manager.add_enemy(enemy_record("17", "idle", Json::object(), 20, 20));
    manager.add_enemy(enemy_record("b-3", "idle", Json::object(), 30, 30));
    manager.add_enemy(enemy_record(4, "idle", Json::object(), 40, 40));
    EXPECT_EQ(ids_of(manager), (Json{17, "17", "b-3", 4}));
    EXPECT_EQ(lines.count("[Client] Spawned enemy: Slime (ID: 17)"), 2u) << "17 and \"17\" are two enemies";
    EXPECT_EQ(lines.count("[Client] Spawned enemy: Slime (ID: b-3)"), 1u);
    ASSERT_NE(manager.find(Json("17")), nullptr);
    EXPECT_EQ(manager.find(Json("17"))->x, 20);
    EXPECT_EQ(manager.find(Json(17))->x, 10);
}

// Zero, empty, null, boolean and container ids count as unusable: such records are neither stored
// nor warned about, unlike a usable but unknown id in update_enemy.
TEST_F(ClientEnemyManagerTest, RecordsWithoutUsableIdAreIgnoredSilently) {
    LineCapture lines;
    const Json bad_ids[] = {0, 0.0, "", nullptr, false, true, Json::array(), Json::object()};
    for (const Json& id : bad_ids) {
        manager.add_enemy(enemy_record(id, "idle", Json::object()));
        manager.update_enemy(Json{{"id", id}, {"x", 5}});
    }
    manager.add_enemy(Json{{"name", "no id"}});
    manager.add_enemy(Json("not an object"));
    manager.update_enemy(Json::array());
    EXPECT_EQ(manager.size(), 0u);
    EXPECT_TRUE(lines.lines().empty());
}

// The second spawn for id 5 goes through the update path. x stays at 100 and 300 becomes only the
// target.
TEST_F(ClientEnemyManagerTest, DuplicateSpawnUpdatesTheExistingEnemy) {
    manager.add_enemy(enemy_record(5, "patrol", {{"walk", action("assets/images/enemies/walk.png", 4)}}, 100, 100));
    LineCapture lines;
    Json second = enemy_record(5, "attack", Json::object(), 300, 120);
    second["name"] = "Renamed";
    second["direction"] = "left";
    second["health"] = 3;
    second["is_boss"] = true;
    second["sprite_scale"] = 2;
    manager.add_enemy(second);
    ASSERT_EQ(manager.size(), 1u);
    const Enemy& e = manager.enemies[0].second;
    EXPECT_EQ(lines.count("[Client] Enemy 5 already exists, updating instead of spawning"), 1u);
    EXPECT_EQ(lines.count_prefix("[Client] Spawned enemy"), 0u);
    EXPECT_EQ(e.x, 100) << "it glides rather than jumps";
    EXPECT_EQ(e.target_x, 300);
    EXPECT_EQ(e.target_y, 120);
    EXPECT_EQ(e.state, "attack");
    EXPECT_EQ(e.direction, "left");
    EXPECT_EQ(e.health, 3);
    EXPECT_EQ(e.name, "Slime") << "name, boss flag, scale and actions stay those of the first spawn";
    EXPECT_FALSE(e.is_boss);
    EXPECT_EQ(e.sprite_scale, 1.0);
    EXPECT_TRUE(e.actions.contains("walk"));
}

// The string "1" does not match the numeric id 1, so its update warns and its removal is ignored.
// Removing unknown ids logs nothing; only the final matching removal prints.
TEST_F(ClientEnemyManagerTest, UnknownUpdatesWarnAndDeathsAreSilent) {
    manager.add_enemy(enemy_record(1, "idle", Json::object()));
    LineCapture lines;
    manager.update_enemy(Json{{"id", 2}, {"x", 50}});
    manager.update_enemy(Json{{"id", "1"}, {"x", 50}});
    manager.remove_enemy(Json(2));
    manager.remove_enemy(Json(0));
    manager.remove_enemy(Json("1"));
    EXPECT_EQ(manager.size(), 1u);
    EXPECT_EQ(manager.enemies[0].second.target_x, 0);
    EXPECT_EQ(lines.lines(), (std::vector<std::string>{"[Warning] Received update for unknown enemy 2, ignoring",
                                                       "[Warning] Received update for unknown enemy 1, ignoring"}));
    manager.update_enemy(Json{{"id", 1}, {"x", 50}});
    EXPECT_EQ(manager.enemies[0].second.target_x, 50);
    manager.remove_enemy(Json(1));
    EXPECT_EQ(manager.size(), 0u);
    EXPECT_EQ(lines.count("[Client] Removed enemy: (ID: 1)"), 1u);
}

// Each carriage return or newline in ids and names is printed as '?', so a server string cannot
// forge a second log line.
TEST_F(ClientEnemyManagerTest, ServerTextCannotBreakAPrintedLine) {
    LineCapture lines;
    Json record = enemy_record("x\ny", "idle", Json::object());
    record["name"] = "Evil\n[Client] Spawned enemy: fake";
    manager.add_enemy(record);
    manager.update_enemy(Json{{"id", "a\rb"}});
    EXPECT_EQ(lines.count("[Client] Spawned enemy: Evil?[Client] Spawned enemy: fake (ID: x?y)"), 1u);
    EXPECT_EQ(lines.count("[Warning] Received update for unknown enemy a?b, ignoring"), 1u);
    for (const auto& line : lines.lines()) EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
}

// Pixel (25, 25) lies in both boxes and must show whichever enemy was added second: green for the
// plain box, red for the boss.
TEST_F(ClientEnemyManagerTest, LaterSpawnsAreDrawnOverEarlierOnes) {
    // A boss box (red) and a plain box (green) overlap at (20..31, 20..31).
    const Json boss{{"id", "A"}, {"x", 10}, {"y", 10}, {"is_boss", true}};
    const Json plain{{"id", "B"}, {"x", 20}, {"y", 20}};
    for (bool boss_first : {true, false}) {
        ClientEnemyManager m;
        m.add_enemy(boss_first ? boss : plain);
        m.add_enemy(boss_first ? plain : boss);
        auto surface = test::blank_surface();
        m.draw(surface.get(), 0, 0);
        const SDL_Color overlap = get_pixel(surface.get(), 25, 25);
        EXPECT_TRUE(same_colour(overlap, boss_first ? SDL_Color{0, 255, 0, 255} : SDL_Color{255, 0, 0, 255}))
            << "boss first: " << boss_first;
    }
}

// update takes seconds and hands each enemy 16 ms for 0.016. Enemy 2, sent toward x 100, glides 15
// percent of the gap to x 15 in this one call.
TEST_F(ClientEnemyManagerTest, UpdateHandsEachEnemyMilliseconds) {
    manager.add_enemy(enemy_record(1, "walk", {{"walk", action("assets/images/enemies/walk.png", 4, 120)}}, 0, 0));
    manager.add_enemy(enemy_record(2, "walk", {{"walk", action("assets/images/enemies/walk.png", 4, 120)}}, 0, 0));
    manager.update_enemy(Json{{"id", 2}, {"x", 100}});
    manager.update(0.016);
    EXPECT_DOUBLE_EQ(manager.enemies[0].second.frame_timer, 16);
    EXPECT_DOUBLE_EQ(manager.enemies[1].second.frame_timer, 16);
    EXPECT_DOUBLE_EQ(manager.enemies[1].second.x, 15);
}

}  // namespace
}  // namespace vd
