#include "common/print_line.h"
#include "player/player.h"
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
    // Without any sheet the stand-in frames keep the sizes: the character 179 by 179 (64 x 2.8),
    // the sword's idle frame 211 by 211 (64 x 3.3): 100 + 179 + max(100, 211 - 89) by 211.
    EXPECT_EQ(p.base_sprite_width, 179);
    EXPECT_EQ(p.base_sprite_height, 179);
    EXPECT_EQ(p.right_padding, 122);
    ASSERT_TRUE(p.image);
    EXPECT_EQ(p.image->w, 401);
    EXPECT_EQ(p.image->h, 211);
}

}  // namespace
}  // namespace vd
