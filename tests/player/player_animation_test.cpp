/*
 * Checks how figure sprite sheets are cut into frame grids and scaled, how hair colour variants
 * and crafted appearance names resolve, how figures of one look share frames that are made only
 * when first drawn, and how the animation clock steps frames by state and attack speed. SheetTree
 * writes sheets whose cells have known colours into a tree the loaders read. frame_colour(seed,
 * row, column) tells which cell a pixel came from. LineCapture collects printed lines so missing
 * sheets can be counted. Each test writes its sheets before any loader or Player runs, so the
 * first load finds them.
 */
#include "common/print_line.h"
#include "player/player.h"
#include "player/player_animation.h"
#include "player/sprite_sheet_cache.h"
#include "player_test_support.h"

#include "gfx/raster.h"

#include <gtest/gtest.h>

namespace vd {
namespace {

// SDL_Color has no equality operator, so all four channels, alpha included, are compared by hand.
bool same_colour(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

TEST(SpriteSheets, CutScaledAndCounted) {
    SheetTree tree;
    tree.write_sheet("client/assets/s/grid.png", 3, 2, 7);       // 192 x 128: 3 columns, 2 rows
    tree.write_sheet("client/assets/s/narrow.png", 1, 1, 8, 100, 64);  // 100 wide: one column
    tree.write_sheet("client/assets/s/low.png", 2, 1, 9, 64, 50);      // 50 high: no row
    // With no counts given, the grid follows the sheet size: 192 / 64 gives three columns and 128
    // / 64 two rows. A 100-wide sheet leaves one column, and a 50-high sheet has no row, so its
    // grid is empty.
    FrameGrid grid = load_spritesheet("client/assets/s/grid.png");
    ASSERT_EQ(grid.size(), 2u);
    ASSERT_EQ(grid[0].size(), 3u);
    // Grids are indexed row first, then column, and each 64-pixel cell is enlarged to a 179-pixel
    // square frame.
    EXPECT_EQ(grid[1][2]->w, 179);
    EXPECT_EQ(grid[1][2]->h, 179);
    EXPECT_TRUE(same_colour(get_pixel(grid[1][2].get(), 90, 90), frame_colour(7, 1, 2)));
    // Pixel 178 is the last column of the enlarged frame, and it must still carry its own cell's
    // colour, not the next cell's.
    EXPECT_TRUE(same_colour(get_pixel(grid[0][1].get(), 178, 0), frame_colour(7, 0, 1)));

    FrameGrid narrow = load_spritesheet("client/assets/s/narrow.png");
    ASSERT_EQ(narrow.size(), 1u);
    EXPECT_EQ(narrow[0].size(), 1u);
    EXPECT_TRUE(load_spritesheet("client/assets/s/low.png").empty());

    // Counts given: equal frames whatever the size, scaled by the factor given.
    FrameGrid counted = load_spritesheet("client/assets/s/grid.png", 1, 2, 64, 64, 2.5);
    ASSERT_EQ(counted.size(), 1u);
    ASSERT_EQ(counted[0].size(), 2u);
    EXPECT_EQ(counted[0][0]->w, 240);  // 96 x 2.5
    EXPECT_EQ(counted[0][0]->h, 320);  // 128 x 2.5
    // The first half of the first frame shows column 0, its last pixels column 1 (96 = 64 + 32).
    EXPECT_TRUE(same_colour(get_pixel(counted[0][0].get(), 10, 10), frame_colour(7, 0, 0)));
    // Pixel 235 maps back to 235 / 2.5 = 94 in the sheet, which is past 64, so it lies in sheet
    // column 1.
    EXPECT_TRUE(same_colour(get_pixel(counted[0][0].get(), 235, 10), frame_colour(7, 0, 1)));
}

TEST(SpriteSheets, MissingSheetPrintsAndGivesTransparentFrames) {
    SheetTree tree;
    LineCapture lines;
    // A missing sheet with counts 4 x 6 still gives a full grid that callers can index; every
    // frame is a clear 179-pixel square.
    FrameGrid grid = load_spritesheet("client/assets/none.png", 4, 6);
    ASSERT_EQ(lines.lines.size(), 1u);
    EXPECT_EQ(lines.lines[0].rfind("Missing sprite: client/assets/none.png - ", 0), 0u) << lines.lines[0];
    ASSERT_EQ(grid.size(), 4u);
    ASSERT_EQ(grid[3].size(), 6u);
    EXPECT_EQ(grid[3][5]->w, 179);
    EXPECT_EQ(get_pixel(grid[3][5].get(), 100, 100).a, 0);
    // Without counts, a missing sheet gives one frame: 64 x 3.3 = 211.2, cut to 211.
    FrameGrid single = load_spritesheet("client/assets/none.png", std::nullopt, std::nullopt, 64, 64, 3.3);
    ASSERT_EQ(single.size(), 1u);
    ASSERT_EQ(single[0].size(), 1u);
    EXPECT_EQ(single[0][0]->w, 211);
    // Asking again (from the cache) still reports the missing sheet.
    load_spritesheet("client/assets/none.png", 4, 6);
    // Three loads give three lines, the cached load included.
    EXPECT_EQ(lines.lines.size(), 3u);
}

TEST(SpriteSheets, HairColourVariantOrSilentFallback) {
    SheetTree tree;
    const std::string hair = "client/assets/images/characters/Hair/Bob/";
    // The plain sheet's name has only its first letter capital, while the colour folder keeps the
    // animation name as given.
    tree.write_sheet(hair + "Combat 1h - halfslash.png", 2, 4, 20);  // default, lower case after the first letter
    tree.write_sheet(hair + "Combat 1h - Halfslash/Red.png", 2, 4, 21);  // the colour variant
    LineCapture lines;
    FrameGrid red = load_hair_color_sprites("Bob", "Combat 1h - Halfslash", std::string("Red"));
    ASSERT_FALSE(red.empty());
    EXPECT_TRUE(same_colour(get_pixel(red[3][1].get(), 5, 5), frame_colour(21, 3, 1)));
    // There is no Blue file, so the style's plain sheet (seed 20) is used and nothing is printed,
    // unlike when a plain sheet is missing.
    FrameGrid blue = load_hair_color_sprites("Bob", "Combat 1h - Halfslash", std::string("Blue"));
    ASSERT_FALSE(blue.empty());
    EXPECT_TRUE(same_colour(get_pixel(blue[3][1].get(), 5, 5), frame_colour(20, 3, 1)));
    // No colour and an empty colour both go straight to the plain sheet.
    FrameGrid none = load_hair_color_sprites("Bob", "Combat 1h - Halfslash", std::nullopt);
    EXPECT_TRUE(same_colour(get_pixel(none[0][0].get(), 5, 5), frame_colour(20, 0, 0)));
    FrameGrid empty = load_hair_color_sprites("Bob", "Combat 1h - Halfslash", std::string());
    EXPECT_TRUE(same_colour(get_pixel(empty[0][0].get(), 5, 5), frame_colour(20, 0, 0)));
    EXPECT_TRUE(lines.lines.empty());
    // Asked again (cached), the missing variant still falls back without a line.
    load_hair_color_sprites("Bob", "Combat 1h - Halfslash", std::string("Blue"));
    EXPECT_TRUE(lines.lines.empty());
    // capitalize raises the first letter and lowers all the rest, which is why "Idle" becomes
    // "idle".
    EXPECT_EQ(capitalize("Combat 1h - Idle"), "Combat 1h - idle");
    EXPECT_EQ(capitalize("walk"), "Walk");
}

TEST(SpriteSheets, AppearanceNamesCannotLeaveTheAssetTree) {
    SheetTree tree;
    // A sheet outside the character folder that a crafted hair style would reach.
    tree.write_sheet("outside/Walk.png", 9, 4, 33);
    tree.write_sheet("client/assets/images/characters/Hair/ok/Walk.png", 9, 4, 34);
    LineCapture lines;
    // The style name enters the path unchanged. Because the resolved path leaves the asset folder,
    // the sheet counts as missing: one clear frame, plus a line that names the reason.
    FrameGrid grid = load_hair_color_sprites("../../../../../outside", "walk", std::nullopt);
    ASSERT_EQ(grid.size(), 1u);
    EXPECT_EQ(get_pixel(grid[0][0].get(), 10, 10).a, 0);
    ASSERT_EQ(lines.lines.size(), 1u);
    EXPECT_EQ(lines.lines[0], "Missing sprite: client/assets/images/characters/Hair/../../../../../outside/Walk.png - "
                              "the path leaves the asset folder");
    // A crafted colour falls back to the style's own sheet, silently.
    lines.lines.clear();
    // A colour name that escapes the tree is treated like any absent variant: it falls back to
    // ok/Walk.png and prints no line.
    FrameGrid fallback = load_hair_color_sprites("ok", "walk", std::string("../../../../../../../outside/Walk"));
    EXPECT_TRUE(same_colour(get_pixel(fallback[0][0].get(), 5, 5), frame_colour(34, 0, 0)));
    EXPECT_TRUE(lines.lines.empty());
    // An absolute path outside the tree also loads as missing, giving one frame and one printed
    // line.
    EXPECT_TRUE(load_spritesheet("/etc/passwd").size() == 1u);
    EXPECT_EQ(lines.lines.size(), 1u);
}

TEST(SpriteSheets, FiguresOfOneLookShareTheirFrames) {
    SheetTree tree;
    tree.write_look("Male", "Bob");
    tree.write_look("Female", "Bob");
    tree.write_sword();
    LineCapture lines;
    Player first(PlayerOptions{.gender = "Male", .hair_style = "Bob"});
    // The count after the first figure is the baseline; a second figure of the same look must load
    // no new sheet.
    const size_t sheets = SpriteSheetCache::instance().sheet_count();
    Player second(PlayerOptions{.gender = "Male", .hair_style = "Bob"});
    EXPECT_EQ(SpriteSheetCache::instance().sheet_count(), sheets);
    EXPECT_EQ(first.animations.states["walk"]["body"][3][4].get(), second.animations.states["walk"]["body"][3][4].get());
    EXPECT_EQ(first.animations.weapons["sword_01"]["idle"][1][1].get(),
              second.animations.weapons["sword_01"]["idle"][1][1].get());
    // Figures of equal look on equal frames also share one composed picture.
    EXPECT_EQ(first.image.get(), second.image.get());
    // Another gender has its own body but the same hair and sword.
    Player other(PlayerOptions{.gender = "Female", .hair_style = "Bob"});
    EXPECT_NE(first.animations.states["walk"]["body"][3][4].get(), other.animations.states["walk"]["body"][3][4].get());
    EXPECT_EQ(first.animations.states["walk"]["hair"][3][4].get(), other.animations.states["walk"]["hair"][3][4].get());
    EXPECT_TRUE(lines.lines.empty());
}

TEST(SpriteSheets, FramesAreMadeWhenFirstShown) {
    SheetTree tree;
    tree.write_look("Male", "Bob");
    tree.write_sword();
    Player p(PlayerOptions{.hair_style = "Bob"});
    const FrameGrid& walk = p.animations.states["walk"]["body"];
    // width() reports the scaled size, 179, before the pixels of the frame are made.
    EXPECT_FALSE(walk[3][2].made());
    EXPECT_EQ(walk[3][2].width(), 179);  // the size is known without making the frame
    p.current_state = "walk";
    p.current_frame = 2;
    SurfacePtr screen = create_surface(800, 600);
    p.x = 300;
    p.y = 300;
    // Drawing walk frame 2 in the default facing makes only that cell in row 3, not its neighbours
    // in the row or the column.
    p.draw(screen.get());
    EXPECT_TRUE(walk[3][2].made());
    EXPECT_FALSE(walk[3][1].made());
    EXPECT_FALSE(walk[0][2].made());  // rows facing away are never shown
    // A second figure of the look finds the frame made.
    Player q(PlayerOptions{.hair_style = "Bob"});
    // The made frame stays with the shared sheet, so a new figure of the look finds it already
    // made.
    EXPECT_TRUE(q.animations.states["walk"]["body"][3][2].made());
}

TEST(SpriteSheets, AnimationSetOfALook) {
    SheetTree tree;
    tree.write_look("Male", "Bob");
    tree.write_sword();
    LineCapture lines;
    // Every state has four facing rows for each body layer, but the number of frames per row
    // differs by state.
    AnimationSet set = load_player_animations("Male", "Bob", std::nullopt);
    EXPECT_TRUE(lines.lines.empty());
    for (const char* state : {"walk", "idle", "jump", "attack", "attack_idle"}) {
        for (const char* layer : {"body", "hair", "head", "torso", "legs", "feet"}) {
            ASSERT_EQ(set.states[state][layer].size(), 4u) << state << " " << layer;
        }
    }
    EXPECT_EQ(set.states["walk"]["body"][0].size(), 9u);
    EXPECT_EQ(set.states["attack_idle"]["torso"][0].size(), 2u);
    // Weapon frames are not all one size: sword idle frames are 211 wide and halfslash frames 160.
    EXPECT_EQ(set.weapons["sword_01"]["idle"][0][0]->w, 211);
    EXPECT_EQ(set.weapons["sword_01"]["halfslash"][0].size(), 6u);
    EXPECT_EQ(set.weapons["sword_01"]["halfslash"][0][0]->w, 160);
    Player p(PlayerOptions{.hair_style = "Bob"});
    // The figure's picture is wider than a 179-pixel body frame and as high as the 211-pixel sword
    // frame.
    EXPECT_EQ(p.image->w, 401);
    EXPECT_EQ(p.image->h, 211);
}

// ---- the animation clock ----

class Clock : public ::testing::Test {
protected:
    // The look's sheets are written before the Player is made, so its constructor finds them.
    void SetUp() override {
        tree.write_look("Male", "Medium 01 - Page");
        player = std::make_unique<Player>();
    }
    // Frames of the game until the attack frame first changes.
    int attack_delay(const Json& attack_speed) {
        // Stats are reset on each call, and a null speed leaves ATT_SPD unset so the default can
        // be measured.
        player->stats = Json::object();
        if (!attack_speed.is_null()) player->stats["ATT_SPD"] = attack_speed;
        player->attacking = true;
        player->current_frame = 0;
        player->frame_timer = 0;
        int n = 0;
        // The loop counts updates until the frame leaves 0. The 1000 cap makes a stuck clock fail
        // the test instead of hanging it.
        while (player->current_frame == 0 && n < 1000) {
            player->update_animation();
            ++n;
        }
        return n;
    }
    SheetTree tree;
    LineCapture lines;
    std::unique_ptr<Player> player;
};

TEST_F(Clock, AttackDelayFollowsAttackSpeed) {
    // The delays follow 8 divided by the speed, cut to a whole number and at least 1. For example,
    // 3.0 gives 8 / 3 = 2.67, so 2, and 20 gives 0.4, raised to 1. Speeds of 0.1 or less, zero and
    // negatives included, give 80. A non-number counts as no speed.
    const std::pair<Json, int> table[] = {
        {Json(), 8}, {Json(1.0), 8}, {Json(1.5), 5}, {Json(2.0), 4}, {Json(3.0), 2}, {Json(8), 1},
        {Json(20), 1}, {Json(0.5), 16}, {Json(0.1), 80}, {Json(0), 80}, {Json(-2), 80}, {Json("fast"), 8},
    };
    for (const auto& [speed, delay] : table) EXPECT_EQ(attack_delay(speed), delay) << speed.dump();
}

TEST_F(Clock, AttackAtSpeedTwoEndsAfter24Frames) {
    player->stats = Json{{"ATT_SPD", 2.0}};
    player->attacking = true;
    player->current_state = "attack";
    int frames = 0;
    while (player->attacking && frames < 1000) {
        player->update_animation();
        ++frames;
    }
    // At speed 2 each attack frame lasts 8 / 2 = 4 updates, so six frames end the attack after 24.
    // The figure then drops to stance frame 0 with attack_idle_timer at 10.
    EXPECT_EQ(frames, 24);
    EXPECT_EQ(player->current_state, "attack_idle");
    EXPECT_EQ(player->current_frame, 0);
    EXPECT_DOUBLE_EQ(player->attack_idle_timer, 10.0);
}

TEST_F(Clock, WalkWrapsJumpHoldsIdleRests) {
    player->current_state = "walk";
    player->direction = "left";
    // Walk frames last 8 updates: 64 updates reach frame 8, and 8 more wrap past the last of nine
    // frames to 0.
    for (int i = 0; i < 8 * 8; ++i) player->update_animation();
    EXPECT_EQ(player->current_frame, 8);
    for (int i = 0; i < 8; ++i) player->update_animation();
    EXPECT_EQ(player->current_frame, 0);  // nine frames in the walk row

    // From walk frame 2 the jump goes on from 2 and holds its last frame.
    player->current_frame = 2;
    player->frame_timer = 0;
    player->current_state = "jump";
    std::vector<int> seen;
    for (int i = 0; i < 8 * 5; ++i) {
        player->update_animation();
        // frame_timer returns to 0 at each frame step, so this records the frame after every step:
        // 3, 4, 5, then 5 held.
        if (player->frame_timer == 0) seen.push_back(player->current_frame);
    }
    EXPECT_EQ(seen, (std::vector<int>{3, 4, 5, 5, 5}));

    player->current_state = "attack_idle";
    player->current_frame = 0;
    player->frame_timer = 0;
    // Stance frames last 24 updates: after 23 the frame is still 0, and the 24th steps it to 1.
    for (int i = 0; i < 23; ++i) player->update_animation();
    EXPECT_EQ(player->current_frame, 0);
    player->update_animation();
    EXPECT_EQ(player->current_frame, 1);
    for (int i = 0; i < 24; ++i) player->update_animation();
    EXPECT_EQ(player->current_frame, 0);  // two frames in the stance row

    player->current_state = "idle";
    player->current_frame = 1;
    player->frame_timer = 5;
    // Idle does not advance: a single update drops frame 1 to 0 and clears the timer, even from 5.
    player->update_animation();
    EXPECT_EQ(player->current_frame, 0);
    EXPECT_EQ(player->frame_timer, 0);
}

TEST_F(Clock, UnknownStateUsesTheIdleFrames) {
    player->current_state = "dance";
    player->current_frame = 3;
    // An unknown state plays the idle frames, so frame 3 is pulled back to 0.
    player->update_animation();
    EXPECT_EQ(player->current_frame, 0);
    // With no frames at all nothing breaks.
    player->animations = AnimationSet{};
    player->attacking = true;
    player->update_animation();
    for (int i = 0; i < 8; ++i) player->update_animation();
    EXPECT_FALSE(player->attacking);  // one frame counted: the attack ends after it
}

}  // namespace
}  // namespace vd
