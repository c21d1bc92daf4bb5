#include "common/print_line.h"
#include "network/game_client.h"
#include "player/player.h"
#include "player_test_support.h"

#include <gtest/gtest.h>

namespace vd {
namespace {

class Targeting : public ::testing::Test {
protected:
    void SetUp() override {
        player.x = 1000;
        player.y = 800;
        lines.lines.clear();  // the missing sheets' lines
    }
    SheetTree tree;  // no sheets: the stand-ins still give the 401-pixel composite
    LineCapture lines;
    Player player;
};

TEST_F(Targeting, HitboxOfTheExample) {
    ASSERT_EQ(player.image->w, 401);
    player.direction = "right";
    EXPECT_EQ(player.get_attack_hitbox(), (AttackRect{1053, 800, 100, 128}));
    EXPECT_EQ(player.get_collision_center_attack_hitbox(), (AttackRect{1053, 800, 100, 128}));
    player.direction = "left";
    EXPECT_EQ(player.get_attack_hitbox(), (AttackRect{954, 800, 100, 128}));
    EXPECT_EQ(player.get_collision_center_attack_hitbox(150), (AttackRect{904, 800, 150, 128}));
}

TEST_F(Targeting, EnemyInsideTheHitbox) {
    struct Case {
        double ex, ey;
        bool hit;
    };
    const Case cases[] = {
        {1152, 800, true},    // box 1152..1183 overlaps the hitbox's last column
        {1153, 800, false},   // touches only
        {1100, 768, false},   // top 32 above the player's top: bottom edge meets the hitbox's top
        {1100, 700, false},
        {1100, 769, true},
        {1100, 927, true},
        {1100, 928, false},   // at the bottom of the collision box
        {1100, 1000, false},
        {1152.9, 800, true},  // the integer part decides
    };
    for (const auto& c : cases) {
        std::optional<EnemyList> enemies = EnemyList{{Json("e1"), c.ex, c.ey, 32, 32}};
        EXPECT_EQ(player.get_nearest_enemy_in_range(enemies).has_value(), c.hit) << c.ex << "," << c.ey;
    }
}

TEST_F(Targeting, NearestByHorizontalCentreFirstOnTies) {
    // The player's centre is at 1064.
    std::optional<EnemyList> enemies = EnemyList{
        {Json(1), 1140, 800, 32, 32},   // centre 1156: 92 away
        {Json(2), 1060, 800, 32, 32},   // centre 1076: 12 away
        {Json("2"), 1036, 810, 32, 32}, // centre 1052: 12 away, held later
    };
    EXPECT_EQ(player.get_nearest_enemy_in_range(enemies), Json(2));
    std::swap((*enemies)[1], (*enemies)[2]);
    EXPECT_EQ(player.get_nearest_enemy_in_range(enemies), Json("2"));
    // Enemies outside the hitbox never win, however close.
    std::optional<EnemyList> outside = EnemyList{{Json(9), 1000, 800, 32, 32}, {Json(8), 1140, 800, 32, 32}};
    EXPECT_EQ(player.get_nearest_enemy_in_range(outside), Json(8));
}

TEST_F(Targeting, NoTargetCases) {
    EXPECT_FALSE(player.get_nearest_enemy_in_range(std::nullopt).has_value());
    EXPECT_FALSE(player.get_nearest_enemy_in_range(EnemyList{}).has_value());
    std::optional<EnemyList> one = EnemyList{{Json(1), 1100, 800, 32, 32}};
    EXPECT_TRUE(player.get_nearest_enemy_in_range(one).has_value());
    EXPECT_FALSE(player.get_nearest_enemy_in_range(one, 0).has_value());  // a zero-wide hitbox
    std::optional<EnemyList> nan = EnemyList{{Json(1), std::nan(""), 800, 32, 32}, {Json(2), 1100, 800, 32, 32}};
    EXPECT_EQ(player.get_nearest_enemy_in_range(nan), Json(2));  // no box without a position
    // A wider range reaches further; enemies bigger than 32 count with their own size.
    std::optional<EnemyList> far = EnemyList{{Json(3), 1200, 800, 32, 32}};
    EXPECT_FALSE(player.get_nearest_enemy_in_range(far, 100).has_value());
    EXPECT_TRUE(player.get_nearest_enemy_in_range(far, 150).has_value());
    std::optional<EnemyList> big = EnemyList{{Json(4), 1100, 700, 32, 101}};
    EXPECT_TRUE(player.get_nearest_enemy_in_range(big).has_value());
}

TEST_F(Targeting, AttackStartSendsOnlyWithATargetWhenSpawned) {
    LoopbackListener server;
    GameClient client("127.0.0.1", server.port());
    client.connect();
    FakeGame game;
    game.has_map = false;
    game.client = &client;
    player.set_game(&game);
    player.x = 1203.7;
    player.y = 895.2;
    player.on_ground = true;

    // Not spawned: the animation plays, nothing is sent.
    game.enemies = EnemyList{{Json("e17"), 1300, 900, 32, 32}};
    player.handle_input(PlayerKeys{false, false, false, true});
    EXPECT_TRUE(player.attacking);
    EXPECT_EQ(player.current_state, "attack");
    EXPECT_FALSE(server.read_line(200).has_value());

    // Spawned, with a target: one message carrying the id as it came and the truncated position.
    player.attacking = false;
    player.spawned = true;
    player.handle_input(PlayerKeys{false, false, false, true});
    auto line = server.read_line();
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(Json::parse(*line),
              Json::parse(R"({"action": "attack", "data": {"target_id": "e17", "position": [1203, 895],
                             "direction": "right"}})"));
    // Still attacking: holding the key starts nothing new.
    player.handle_input(PlayerKeys{false, false, false, true});
    EXPECT_FALSE(server.read_line(200).has_value());

    // No enemy in reach: nothing is sent.
    player.attacking = false;
    game.enemies = EnemyList{{Json(17), 2000, 900, 32, 32}};
    player.handle_input(PlayerKeys{false, false, false, true});
    EXPECT_FALSE(server.read_line(200).has_value());

    // The equipped weapon's range decides the reach.
    player.attacking = false;
    player.equipped_weapon_range = 900;
    player.handle_input(PlayerKeys{false, false, false, true});
    line = server.read_line();
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(Json::parse(*line)["data"]["target_id"], Json(17));

    // No enemy manager: nothing is looked for.
    player.attacking = false;
    game.enemies.reset();
    player.handle_input(PlayerKeys{false, false, false, true});
    EXPECT_FALSE(server.read_line(200).has_value());
    client.close();
}

TEST_F(Targeting, HitboxReportPrintsTheComparison) {
    player.direction = "right";
    player.x = 1000.5;
    player.update_server_debug_data(Json::parse(R"({
        "attack_rect": {"x": 1050, "y": 801, "w": 100, "h": 128.5},
        "enemy_rect": {"x": 1100, "y": 800, "w": 32, "h": 32},
        "player_pos": {"x": 998.0}, "player_dir": "left", "timestamp": 5})"));
    const std::vector<std::string> expected = {
        "[HITBOX_COMPARE] Client: (1053, 800, 100, 128)",
        "[HITBOX_COMPARE] Server: (1050, 801, 100, 128.5)",
        "[HITBOX_COMPARE] Differences: dx=3, dy=1, dw=0, dh=0.5",
        "[COORD_DEBUG] Player collision box: (1000.5, 800.0, 128, 128)",
        "[COORD_DEBUG] Server player pos: (998.0, N/A)",
        "[COORD_DEBUG] Direction: client=right, server=left",
        "[COORD_DEBUG] Client collision center: (1064.5, 864.0)",
    };
    EXPECT_EQ(lines.lines, expected);
    EXPECT_EQ(player.server_debug_data["player_dir"], Json("left"));
}

TEST_F(Targeting, HitboxReportsStoredWithoutComparison) {
    const char* reports[] = {
        R"({"enemy_rect": {"x": 1, "y": 2, "w": 3, "h": 4}})",  // no attack rectangle
        R"({"attack_rect": {}})",
        R"({"attack_rect": {"x": 1, "y": 2, "h": 4}})",          // lacks "w"
        R"({"attack_rect": {"x": 1, "y": 2, "w": "3", "h": 4}})",
        R"({})",
        R"(null)",
    };
    for (const char* report : reports) {
        const Json data = Json::parse(report);
        player.update_server_debug_data(data);
        EXPECT_EQ(player.server_debug_data, data) << report;
    }
    EXPECT_TRUE(lines.lines.empty());
    // A zero range gives a zero-wide client box: no comparison either.
    player.equipped_weapon_range = 0;
    player.update_server_debug_data(Json::parse(R"({"attack_rect": {"x": 1, "y": 2, "w": 3, "h": 4}})"));
    EXPECT_TRUE(lines.lines.empty());
    EXPECT_TRUE(player.server_debug_data.is_object());
}

}  // namespace
}  // namespace vd
