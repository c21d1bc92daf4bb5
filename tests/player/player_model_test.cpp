#include "common/print_line.h"
#include "player/player.h"
#include "player/player_game.h"
#include "player_test_support.h"

#include <gtest/gtest.h>

namespace vd {
namespace {

TEST(PlayerModel, RecordWithoutStatsTakesTheDefaults) {
    SheetTree tree;  // an empty tree: every sheet is missing
    LineCapture lines;
    Player p = Player::from_dict(Json{{"name", "Ann"}});
    EXPECT_EQ(p.max_hp, 50);
    EXPECT_EQ(p.current_hp, 50);
    EXPECT_DOUBLE_EQ(p.speed, 1.0);
    EXPECT_DOUBLE_EQ(p.jump_strength, -8.0);
    EXPECT_DOUBLE_EQ(p.gravity, 0.6);
    EXPECT_TRUE(p.stats.is_object());
    EXPECT_TRUE(p.stats.empty());
    EXPECT_TRUE(p.id.is_null());
    EXPECT_FALSE(p.spawned);
    EXPECT_EQ(p.name, "Ann");
    EXPECT_EQ(p.gender, "Male");
    EXPECT_EQ(p.hair_style, "Medium 01 - Page");
    EXPECT_FALSE(p.hair_color.has_value());
    EXPECT_EQ(p.clothing_style, "Clothing1");
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(p.direction, "right");
    EXPECT_EQ(p.current_state, "idle");
    EXPECT_FALSE(p.on_ground);
    EXPECT_EQ(p.equipped_weapon_range, 100);
    EXPECT_FALSE(p.equipped_weapon_sprite.has_value());
    EXPECT_TRUE(p.server_debug_data.is_null());
    EXPECT_EQ(p.game, nullptr);
    // Without any sheet the stand-in frames keep the sizes: the character 179 by 179 (64 x 2.8),
    // the sword's idle frame 211 by 211 (64 x 3.3): 100 + 179 + max(100, 211 - 89) by 211.
    EXPECT_EQ(p.base_sprite_width, 179);
    EXPECT_EQ(p.base_sprite_height, 179);
    EXPECT_EQ(p.right_padding, 122);
    ASSERT_TRUE(p.image);
    EXPECT_EQ(p.image->w, 401);
    EXPECT_EQ(p.image->h, 211);
}

struct AppearanceCase {
    const char* record;
    const char* gender;
    const char* hair_style;
    std::optional<std::string> hair_color;
};

TEST(PlayerModel, AppearanceKeysWinOverFlatKeys) {
    SheetTree tree;
    LineCapture lines;
    const AppearanceCase cases[] = {
        // nested gender, flat hair style
        {R"({"appearance": {"gender": "Female"}, "hair_style": "Long 02"})", "Female", "Long 02", std::nullopt},
        // flat record
        {R"({"gender": "Female", "hair_style": "Bob", "hair_color": "Red"})", "Female", "Bob", "Red"},
        // nested keys win, "hair" is the nested name of the style
        {R"({"appearance": {"gender": "Female", "hair": "Bun", "hair_color": "Blue"},
             "gender": "Male", "hair_style": "Bob", "hair_color": "Red"})", "Female", "Bun", "Blue"},
        // a nested null still wins: the default, not the flat key
        {R"({"appearance": {"gender": null, "hair_color": null}, "gender": "Female", "hair_color": "Red"})",
         "Male", "Medium 01 - Page", std::nullopt},
        // a null or absent appearance counts as empty
        {R"({"appearance": null, "gender": "Female", "hair_color": "Red"})", "Female", "Medium 01 - Page", "Red"},
        // wrong types count as absent
        {R"({"appearance": "x", "gender": 5, "hair_style": ["a"]})", "Male", "Medium 01 - Page", std::nullopt},
        {R"({})", "Male", "Medium 01 - Page", std::nullopt},
    };
    for (const auto& c : cases) {
        Player p = Player::from_dict(Json::parse(c.record));
        EXPECT_EQ(p.gender, c.gender) << c.record;
        EXPECT_EQ(p.hair_style, c.hair_style) << c.record;
        EXPECT_EQ(p.hair_color, c.hair_color) << c.record;
    }
}

TEST(PlayerModel, RecordFieldsAndStats) {
    SheetTree tree;
    LineCapture lines;
    Player p = Player::from_dict(Json::parse(R"({"id": "c17", "name": "Bo", "clothing_style": "Clothing3",
        "x": 1203.5, "y": 895, "spawned": true,
        "stats": {"HP": 80, "SPD": 2.5, "JMP": 10, "GRAVITY": 0.5}})"));
    EXPECT_EQ(p.id, Json("c17"));
    EXPECT_EQ(p.clothing_style, "Clothing3");
    EXPECT_DOUBLE_EQ(p.x, 1203.5);
    EXPECT_DOUBLE_EQ(p.target_x, 1203.5);
    EXPECT_DOUBLE_EQ(p.target_y, 895);
    EXPECT_TRUE(p.spawned);
    EXPECT_EQ(p.max_hp, 80);
    EXPECT_EQ(p.current_hp, 80);
    EXPECT_DOUBLE_EQ(p.speed, 2.5);
    EXPECT_DOUBLE_EQ(p.jump_strength, -10);
    EXPECT_DOUBLE_EQ(p.gravity, 0.5);
    // Ids stay as the record gives them: 17 and "17" differ.
    EXPECT_EQ(Player::from_dict(Json{{"id", 17}}).id, Json(17));
    EXPECT_NE(Player::from_dict(Json{{"id", 17}}).id, Json("17"));
    // A null HP takes the default.
    EXPECT_EQ(Player::from_dict(Json::parse(R"({"stats": {"HP": null}})")).max_hp, 50);
}

TEST(PlayerModel, DamageDownToZeroPrintsTheDeathLineEachTime) {
    SheetTree tree;
    Player p = Player::from_dict(Json::parse(R"({"name": "Cora", "stats": {"HP": 20}})"));
    LineCapture lines;
    p.take_damage(30);
    EXPECT_EQ(p.current_hp, 0);
    EXPECT_EQ(p.stats["HP"], Json(0));
    EXPECT_TRUE(p.stats["HP"].is_number_integer());
    EXPECT_EQ(lines.count("Cora died."), 1);
    p.take_damage(5);
    EXPECT_EQ(p.current_hp, 0);
    EXPECT_EQ(lines.count("Cora died."), 2);
    EXPECT_EQ(p.max_hp, 20);  // nothing recomputes the maximum
}

TEST(PlayerModel, DamageAboveZeroWritesTheStatsAndDoesNotDie) {
    SheetTree tree;
    Player p = Player::from_dict(Json::parse(R"({"name": "Dan", "stats": {"HP": 50}})"));
    LineCapture lines;
    p.take_damage(12);
    EXPECT_EQ(p.current_hp, 38);
    EXPECT_EQ(p.stats["HP"].dump(), "38");
    p.take_damage(0.5);
    EXPECT_EQ(p.stats["HP"].dump(), "37.5");
    EXPECT_TRUE(lines.lines.empty());
}

TEST(PlayerModel, NewStatsDoNotChangeMovementUntilSetGame) {
    SheetTree tree;
    Player p = Player::from_dict(Json::parse(R"({"stats": {"SPD": 1.0, "HP": 40}})"));
    p.stats = Json::parse(R"({"SPD": 3.0, "HP": 90})");  // what a character update does
    EXPECT_DOUBLE_EQ(p.speed, 1.0);
    EXPECT_EQ(p.max_hp, 40);
    FakeGame game;
    p.set_game(&game);
    EXPECT_EQ(p.game, &game);
    EXPECT_DOUBLE_EQ(p.speed, 3.0);  // set_game reads the movement values again
    EXPECT_EQ(p.max_hp, 40);         // but not the hit points
}

TEST(PlayerModel, NoLootTarget) {
    SheetTree tree;
    Player p;
    EXPECT_FALSE(p.get_nearby_loot_target().has_value());
    FakeGame game;
    p.set_game(&game);
    EXPECT_FALSE(p.get_nearby_loot_target(1000).has_value());
}

}  // namespace
}  // namespace vd
