/*
 * Tests Enemy, the client-side drawing of one server enemy. Construction reads the JSON record
 * with defaults for missing or mistyped fields, maps the state to an animation and cuts that
 * action's sprite sheet into frames. sync_state applies later updates, update advances the frame
 * timer and glides the drawn position toward its target, and draw paints the frame or a 32-pixel
 * placeholder box plus a health bar. Sheets come through load_enemy_sprite, which refuses paths
 * outside client/ and shares loads through EnemySheetCache.
 */
#include "entities/enemy.h"
#include "entities/enemy_sheet_cache.h"
#include "entity_test_support.h"
#include "gfx/raster.h"
#include "support/loopback_server.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vd {
namespace {

using test::action;
using test::enemy_record;
using test::EnemyTree;
using test::LineCapture;
using test::same_colour;
using test::strip_colour;

// These are the placeholder box colours (green, red for bosses), the bar background, and an
// untouched pixel of a blank surface.
constexpr SDL_Color GREEN{0, 255, 0, 255};
constexpr SDL_Color RED{255, 0, 0, 255};
constexpr SDL_Color BLACK{0, 0, 0, 255};
constexpr SDL_Color CLEAR{0, 0, 0, 0};

// Sprite paths are relative to the client folder, as absolute() shows.
const char* const WALK = "assets/images/enemies/walk.png";
const char* const IDLE = "assets/images/enemies/idle.png";

class EnemyTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensure_media();
        tree_ = std::make_unique<EnemyTree>();
        // Walk is four 40 by 30 frames, making the 160-pixel sheet the log line reports.
        tree_->write_strip(WALK, 4, 40, 30);
        tree_->write_strip(IDLE, 2, 20, 20);
    }
    void TearDown() override { tree_.reset(); }
    // This gives the normalised absolute path that the loader prints in its log lines.
    std::string absolute(const std::string& relative) const {
        return std::filesystem::path(tree_->base() + "/client/" + relative).lexically_normal().string();
    }
    std::unique_ptr<EnemyTree> tree_;
};

TEST(EnemyAnimation, StateToAnimationName) {
    // patrol and chase map to walk, and attack to idle. Any other state, even an empty one, names
    // its own animation.
    const std::pair<const char*, const char*> cases[] = {
        {"patrol", "walk"}, {"chase", "walk"}, {"attack", "idle"}, {"idle", "idle"},
        {"walk", "walk"},   {"flee", "flee"},  {"", ""},
    };
    for (const auto& [state, animation] : cases) EXPECT_EQ(animation_for_state(state), animation) << state;
}

TEST_F(EnemyTest, PatrolShowsTheWalkAnimationWithItsLines) {
    LineCapture lines;
    // frame_duration comes from the action, 90 here. Each frame is cut from its own 40-pixel
    // slice, so frame 3 carries the strip's fourth colour.
    Enemy enemy(enemy_record(7, "patrol", {{"walk", action(WALK, 4, 90)}}, 100, 200));
    EXPECT_EQ(enemy.frames.size(), 4u);
    EXPECT_EQ(enemy.frame_duration, 90);
    EXPECT_EQ(enemy.frames[0]->w, 40);
    EXPECT_EQ(enemy.frames[0]->h, 30);
    EXPECT_TRUE(same_colour(get_pixel(enemy.frames[3].get(), 0, 0), strip_colour(3)));
    EXPECT_EQ(enemy.x, 100);
    EXPECT_EQ(enemy.target_y, 200);
    EXPECT_EQ(lines.lines(), (std::vector<std::string>{
                                 "[SUCCESS] Loaded sprite sheet: " + absolute(WALK) + " (Size: (160, 30))",
                                 "[SUCCESS] Enemy Slime: Loaded 4 frames for state 'walk'",
                             }));
}

TEST_F(EnemyTest, ConstructionDefaultsForMissingAndWrongTypedFields) {
    LineCapture lines;
    // No name shows as None in the log. With no actions, the default idle state has no sprite path
    // and no frames.
    Enemy enemy(Json{{"id", 3}, {"x", "12"}, {"health", "full"}, {"is_boss", 1}, {"actions", Json::array()},
                     {"sprite_scale", -2}, {"map_id", 100001}});
    EXPECT_EQ(enemy.x, 0) << "a string x counts as absent";
    EXPECT_EQ(enemy.health, 1);
    EXPECT_EQ(enemy.max_health, 1);
    EXPECT_EQ(enemy.state, "idle");
    EXPECT_EQ(enemy.direction, "left");
    EXPECT_FALSE(enemy.is_boss);
    EXPECT_EQ(enemy.sprite_scale, 1.0) << "a negative scale cannot be drawn";
    EXPECT_EQ(enemy.map_id, 100001);
    EXPECT_TRUE(enemy.frames.empty());
    EXPECT_EQ(enemy.frame_duration, 120);
    EXPECT_EQ(lines.lines(), (std::vector<std::string>{"[Error] Enemy None: No sprite path defined for state 'idle'"}));
}

TEST_F(EnemyTest, PatrolToChaseRestartsTheWalkAtFrameZero) {
    Enemy enemy(enemy_record(7, "patrol", {{"walk", action(WALK, 4, 90)}, {"idle", action(IDLE, 2, 200)}}));
    // With duration 90, each 95 ms call reaches the duration and steps one frame, resetting the
    // timer to 0 and dropping the 5 ms overshoot. The 40 ms call then leaves index 2 and timer 40.
    for (int i = 0; i < 2; ++i) enemy.update(95);
    enemy.update(40);
    ASSERT_EQ(enemy.frame_index, 2);
    ASSERT_EQ(enemy.frame_timer, 40);
    LineCapture lines;

    enemy.sync_state(Json{{"id", 7}, {"state", "patrol"}});
    EXPECT_EQ(enemy.frame_index, 2) << "the same state keeps the animation running";

    // chase maps to the same walk animation, yet a new state restarts it and recuts the frames.
    // The frame line is logged again while the sheet comes from the cache.
    enemy.sync_state(Json{{"id", 7}, {"state", "chase"}});
    EXPECT_EQ(enemy.state, "chase");
    EXPECT_EQ(enemy.frame_index, 0);
    EXPECT_EQ(enemy.frame_timer, 0);
    EXPECT_EQ(enemy.frame_duration, 90);
    EXPECT_EQ(enemy.frames.size(), 4u);
    EXPECT_EQ(lines.count("[SUCCESS] Enemy Slime: Loaded 4 frames for state 'walk'"), 1u);
    EXPECT_EQ(lines.count_prefix("[SUCCESS] Loaded sprite sheet"), 0u) << "the sheet comes from the cache";

    // An update without an id still applies. attack maps to idle, giving two frames of 200 ms.
    enemy.sync_state(Json{{"state", "attack"}});
    EXPECT_EQ(enemy.frames.size(), 2u);
    EXPECT_EQ(enemy.frame_duration, 200);
}

TEST_F(EnemyTest, AStateWithoutUsableAnimationFallsBackToTheBox) {
    Enemy enemy(enemy_record(7, "patrol", {{"walk", action(WALK, 4)}}));
    LineCapture lines;
    // idle has no action here, so the frames and the sheet are cleared and draw falls back to the
    // box.
    enemy.sync_state(Json{{"state", "idle"}});
    EXPECT_TRUE(enemy.frames.empty());
    EXPECT_EQ(enemy.sprite_sheet, nullptr);
    EXPECT_EQ(lines.lines(), (std::vector<std::string>{"[Error] Enemy Slime: No sprite path defined for state 'idle'"}));
}

TEST_F(EnemyTest, UpdatesKeepWhatTheyDoNotCarry) {
    Enemy enemy(enemy_record(7, "idle", Json::object(), 50, 60));
    enemy.sync_state(Json{{"id", 7}, {"x", 80}, {"health", 4}, {"direction", "right"}});
    EXPECT_EQ(enemy.target_x, 80);
    EXPECT_EQ(enemy.target_y, 60) << "no y: previous target kept";
    EXPECT_EQ(enemy.x, 50) << "sync_state never moves the drawn position";
    EXPECT_EQ(enemy.health, 4);
    EXPECT_EQ(enemy.max_health, 10);
    // Null, a string y, a boolean health and a numeric state are ignored. max_health 0 is a
    // number, so it is taken even though it is below health.
    enemy.sync_state(Json{{"x", nullptr}, {"y", "70"}, {"health", true}, {"state", 5}, {"max_health", 0}});
    EXPECT_EQ(enemy.target_x, 80) << "wrong JSON types count as absent";
    EXPECT_EQ(enemy.target_y, 60);
    EXPECT_EQ(enemy.health, 4);
    EXPECT_EQ(enemy.state, "idle");
    EXPECT_EQ(enemy.max_health, 0);
    // Name, boss flag and scale are fixed at construction, so updates carrying them change
    // nothing.
    enemy.sync_state(Json{{"name", "Ogre"}, {"is_boss", true}, {"sprite_scale", 3}});
    EXPECT_EQ(enemy.name, "Slime");
    EXPECT_FALSE(enemy.is_boss);
    EXPECT_EQ(enemy.sprite_scale, 1.0);
}

TEST(EnemyGlide, WithinOnePixelSnapsFartherMovesFifteenPercent) {
    struct Case {
        double from, to, after;
    };
    // A gap of at most 1 pixel snaps, so 10 to 11 lands exactly. Otherwise x moves 15 percent of
    // the gap: 0 to 1.5 gives 0.225, 0 to -2 gives -0.3.
    const Case cases[] = {
        {0, 100, 15},  {100, 0, 85}, {10, 11, 11},  {10, 9.2, 9.2}, {10, 10, 10},
        {0, 1.5, 0.225}, {0, -2, -0.3},
    };
    for (const auto& c : cases) {
        Enemy enemy(Json{{"id", 1}, {"x", c.from}, {"y", c.from}});
        enemy.sync_state(Json{{"x", c.to}, {"y", c.to}});
        enemy.update(16);
        EXPECT_DOUBLE_EQ(enemy.x, c.after) << c.from << " -> " << c.to;
        EXPECT_DOUBLE_EQ(enemy.y, c.after) << c.from << " -> " << c.to;
    }
    // The step is a fixed fraction per frame whatever the frame time.
    Enemy slow(Json{{"id", 1}});
    slow.sync_state(Json{{"x", 100}});
    // 500 ms still moves only 15 of 100 pixels. y stays 0 because the update carried no y.
    slow.update(500);
    EXPECT_DOUBLE_EQ(slow.x, 15);
    EXPECT_DOUBLE_EQ(slow.y, 0);
}

TEST_F(EnemyTest, HundredPixelSheetWithThreeFrames) {
    // The sheet is 100 pixels wide, as the warning reports, so 100 / 3 truncates to 33-pixel
    // frames and the last column is left out.
    tree_->write_strip("assets/images/enemies/odd.png", 3, 33, 10, 1);
    LineCapture lines;
    Enemy enemy(enemy_record(9, "idle", {{"idle", action("assets/images/enemies/odd.png", 3)}}));
    ASSERT_EQ(enemy.frames.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(enemy.frames[i]->w, 33);
        // Every column of each frame is that frame's colour: the white last column belongs to none.
        EXPECT_TRUE(same_colour(get_pixel(enemy.frames[i].get(), 32, 5), strip_colour(i))) << i;
    }
    EXPECT_EQ(lines.count("[Warning] Enemy Slime: Sprite sheet width (100) not evenly divisible by frame_count (3). "
                          "Frame width: 33"),
              1u);
    EXPECT_EQ(lines.count("[SUCCESS] Enemy Slime: Loaded 3 frames for state 'idle'"), 1u);
}

TEST_F(EnemyTest, UnusableFrameCountsAndPaths) {
    struct Case {
        Json entry;
        std::vector<std::string> lines;  // after the sheet line, when there is one
    };
    const std::string missing = absolute("assets/images/enemies/none.png");
    // A count of 0, a missing count and a string count all read as missing. Only a negative number
    // reaches load_frames. 500 divides the 160-pixel width down to 0-wide frames, so frame 0
    // already fails.
    const Case cases[] = {
        {action(WALK, 0), {"[Warning] Enemy Slime: Frame count missing for state 'walk'."}},
        {Json{{"sprite_path", WALK}}, {"[Warning] Enemy Slime: Frame count missing for state 'walk'."}},
        {Json{{"sprite_path", WALK}, {"frame_count", "4"}},
         {"[Warning] Enemy Slime: Frame count missing for state 'walk'."}},
        {action(WALK, -2),
         {"[Error] Enemy Slime: Failed to load frames for state 'walk': Frame count is zero or negative (-2)"}},
        {action(WALK, 500),
         {"[Warning] Enemy Slime: Sprite sheet width (160) not evenly divisible by frame_count (500). Frame width: 0",
          "[Error] Enemy Slime: Failed to extract frame 0: the frame would be 0 pixels wide",
          "[Error] Enemy Slime: Failed to load frames for state 'walk': the frame would be 0 pixels wide"}},
        {Json{{"frame_count", 4}}, {"[Error] Enemy Slime: No sprite path defined for state 'walk'"}},
        {action("", 4), {"[Error] Enemy Slime: No sprite path defined for state 'walk'"}},
        {action("assets/images/enemies/none.png", 4),
         {"[Error] Sprite not found at: " + missing,
          "[Error] Enemy Slime: Failed to load sprite sheet for path assets/images/enemies/none.png"}},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty cache, so an earlier case's load cannot change what this
        // one logs.
        EnemySheetCache::instance().clear();
        LineCapture lines;
        Enemy enemy(enemy_record(1, "patrol", {{"walk", c.entry}}));
        EXPECT_TRUE(enemy.frames.empty()) << c.entry.dump();
        std::vector<std::string> got = lines.lines();
        if (!got.empty() && got.front().rfind("[SUCCESS] Loaded sprite sheet", 0) == 0) got.erase(got.begin());
        EXPECT_EQ(got, c.lines) << c.entry.dump();
    }
}

TEST_F(EnemyTest, LoadFramesRefusesANonPositiveCount) {
    Enemy enemy(enemy_record(1, "patrol", {{"walk", action(WALK, 4)}}));
    SharedSurface sheet = load_enemy_sprite(WALK);
    for (long long n : {0LL, -1LL}) {
        // FAIL runs only when load_frames returns normally. The expected message quotes the count
        // as given.
        try {
            enemy.load_frames(sheet, n);
            FAIL() << n;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "Frame count is zero or negative (" + std::to_string(n) + ")");
        }
    }
}

TEST_F(EnemyTest, FrameTimerAt120WithFramesFiftyMillisecondsApart) {
    Enemy enemy(enemy_record(1, "patrol", {{"walk", action(WALK, 4, 120)}}));
    // With duration 120 and 50 ms steps, the timer reads 50 and 100, then 150 reaches 120, so the
    // index steps and the timer restarts at 0. Four frames wrap back to 0 on the twelfth call.
    const int expected_index[] = {0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 0};
    const double expected_timer[] = {50, 100, 0, 50, 100, 0, 50, 100, 0, 50, 100, 0};
    for (int i = 0; i < 12; ++i) {
        enemy.update(50);
        EXPECT_EQ(enemy.frame_index, expected_index[i]) << "call " << i;
        EXPECT_EQ(enemy.frame_timer, expected_timer[i]) << "call " << i;
    }
    // A 1000 ms call spans eight durations but steps only once, from 0 to 1.
    enemy.update(1000);
    EXPECT_EQ(enemy.frame_index, 1) << "at most one frame step per call";
    EXPECT_EQ(enemy.frame_timer, 0);
}

TEST_F(EnemyTest, ScaledSpriteSitsOnTheBoxBottomCentred) {
    tree_->write_strip("assets/images/enemies/big.png", 1, 64, 64);
    Enemy enemy(enemy_record(1, "idle", {{"idle", action("assets/images/enemies/big.png", 1)}}, 230, 180));
    enemy.sprite_scale = 2;
    auto surface = test::blank_surface();
    // The box lands at 230 - 30 and 180 - 20. The 128-pixel scaled sprite is centred on the
    // 32-pixel box, 200 - (128 - 32) / 2 = 152, and its bottom row is the box's last, 160 + 32 - 1
    // = 191.
    enemy.draw(surface.get(), 30, 20);
    // sx, sy = 200, 160: the sprite covers (152, 64) to (279, 191).
    const SDL_Color c = strip_colour(0);
    EXPECT_TRUE(same_colour(get_pixel(surface.get(), 152, 64), c));
    EXPECT_TRUE(same_colour(get_pixel(surface.get(), 279, 64), c));
    EXPECT_TRUE(same_colour(get_pixel(surface.get(), 279, 191), c));
    EXPECT_TRUE(same_colour(get_pixel(surface.get(), 151, 100), CLEAR));
    EXPECT_TRUE(same_colour(get_pixel(surface.get(), 280, 100), CLEAR));
    EXPECT_TRUE(same_colour(get_pixel(surface.get(), 200, 63), CLEAR));
    EXPECT_TRUE(same_colour(get_pixel(surface.get(), 200, 192), CLEAR));
}

TEST_F(EnemyTest, LeftMirrorsTheFrameAnythingElseDrawsItAsStored) {
    // One 20 x 10 frame: left half red, right half blue.
    SurfacePtr sheet = create_surface(20, 10);
    fill_rect(sheet.get(), SDL_Rect{0, 0, 10, 10}, RED);
    fill_rect(sheet.get(), SDL_Rect{10, 0, 10, 10}, SDL_Color{0, 0, 255, 255});
    tree_->write_png("client/assets/images/enemies/half.png", sheet.get());
    // Only the exact lowercase "left" mirrors. "right", "up" and "LEFT" draw the frame as stored.
    const std::pair<const char*, bool> cases[] = {{"left", true}, {"right", false}, {"up", false}, {"LEFT", false}};
    for (const auto& [direction, mirrored] : cases) {
        Json record = enemy_record(1, "idle", {{"idle", action("assets/images/enemies/half.png", 1)}}, 100, 100);
        record["direction"] = direction;
        Enemy enemy(record);
        auto surface = test::blank_surface();
        enemy.draw(surface.get());
        // Frame left edge at 100 + 6 = 106; its first column shows red unless mirrored.
        const SDL_Color left_column = get_pixel(surface.get(), 106, 130);
        EXPECT_EQ(left_column.r == 255, !mirrored) << direction;
        EXPECT_EQ(left_column.b == 255, mirrored) << direction;
    }
}

TEST_F(EnemyTest, PlaceholderBoxAndHealthBars) {
    struct Case {
        double health, max_health;
        bool boss;
        int red_width;
    };
    // Red width is 32 * health / max_health, with negatives clamped to 0 but no upper clamp: 15/10
    // gives 48, past the 32-pixel black bar. A zero or negative max_health gives 32 for these
    // positive healths and 0 for zero health.
    const Case cases[] = {
        {10, 10, false, 32}, {5, 10, true, 16}, {0, 10, false, 0}, {15, 10, false, 48},
        {-3, 10, false, 0},  {7, 0, false, 32}, {0, 0, false, 0},  {5, -4, false, 32},
    };
    for (const auto& c : cases) {
        Json record{{"id", 1}, {"x", 50}, {"y", 40}, {"health", c.health}, {"max_health", c.max_health},
                    {"is_boss", c.boss}};
        Enemy enemy(record);
        EXPECT_EQ(enemy.health_bar_width(), c.red_width) << c.health << "/" << c.max_health;
        auto surface = test::blank_surface();
        enemy.draw(surface.get(), 10, 10);
        // Box at (40, 30), bar at (40, 20).
        const SDL_Color box = c.boss ? RED : GREEN;
        EXPECT_TRUE(same_colour(get_pixel(surface.get(), 40, 30), box));
        EXPECT_TRUE(same_colour(get_pixel(surface.get(), 71, 61), box));
        EXPECT_TRUE(same_colour(get_pixel(surface.get(), 72, 40), CLEAR));
        // Offsets 40, 47 and 48 lie past the black bar and show red only when the width exceeds
        // 32.
        for (int dx : {0, 15, 31, 40, 47, 48}) {
            SDL_Color expected = dx < c.red_width ? RED : (dx < 32 ? BLACK : CLEAR);
            EXPECT_TRUE(same_colour(get_pixel(surface.get(), 40 + dx, 21), expected))
                << c.health << "/" << c.max_health << " at +" << dx;
        }
        EXPECT_TRUE(same_colour(get_pixel(surface.get(), 45, 24), CLEAR)) << "the bar is 4 high";
    }
}

TEST_F(EnemyTest, EscapingSpritePathsAreRefused) {
    // A picture outside client/ that an escaping path would reach.
    auto secret = test::blank_surface(8, 8);
    tree_->write_png("secret.png", secret.get());
    const std::string outside = tree_->base() + "/secret.png";
    // Backslash separators, and an absolute path to a real file outside client/, must be refused
    // like the .. forms.
    const std::string paths[] = {"../secret.png", "assets/../../secret.png", outside, "assets\\..\\..\\secret.png",
                                 "/etc/passwd"};
    for (const auto& path : paths) {
        LineCapture lines;
        EXPECT_EQ(load_enemy_sprite(path), nullptr) << path;
        Enemy enemy(enemy_record(1, "idle", {{"idle", action(path, 1)}}, 10, 10));
        EXPECT_TRUE(enemy.frames.empty()) << path;
        // Each path is refused twice: once by the direct load_enemy_sprite call and once while
        // constructing the enemy.
        EXPECT_EQ(lines.count("[Error] Refused sprite path outside the client folder: " + path), 2u) << path;
        EXPECT_EQ(lines.count("[Error] Enemy Slime: Failed to load sprite sheet for path " + path), 1u) << path;
        auto surface = test::blank_surface();
        enemy.draw(surface.get());
        EXPECT_TRUE(same_colour(get_pixel(surface.get(), 10, 10), GREEN)) << "placeholder box for " << path;
    }
    // Refused paths leave nothing in the cache.
    EXPECT_EQ(EnemySheetCache::instance().sheet_count(), 0u);
}

TEST_F(EnemyTest, SheetsAreLoadedOncePerPath) {
    LineCapture lines;
    SharedSurface first = load_enemy_sprite(WALK);
    // The ./ form names the same file and must return the very same sheet pointer. Across all
    // these loads the success line appears once.
    SharedSurface again = load_enemy_sprite("assets/images/enemies/./walk.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, again);
    Enemy a(enemy_record(1, "walk", {{"walk", action(WALK, 4)}}));
    Enemy b(enemy_record(2, "walk", {{"walk", action(WALK, 4)}}));
    EXPECT_EQ(a.sprite_sheet, first);
    EXPECT_EQ(a.frames[1], b.frames[1]) << "frames are cut once and shared";
    EXPECT_EQ(lines.count_prefix("[SUCCESS] Loaded sprite sheet: "), 1u);
    EXPECT_EQ(lines.count_prefix("[Error]"), 0u);
    // An empty path returns null with an error line of its own.
    EXPECT_EQ(load_enemy_sprite(""), nullptr);
    EXPECT_EQ(lines.count("[Error] Sprite path is empty."), 1u);
}

TEST_F(EnemyTest, UndecodableSheetLogsTheLoaderError) {
    const std::string path = "assets/images/enemies/broken.png";
    std::filesystem::create_directories(tree_->base() + "/client/assets/images/enemies");
    {
        // Text bytes under a .png name make a file that exists but cannot be decoded.
        FILE* f = std::fopen((tree_->base() + "/client/" + path).c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("not a png", f);
        std::fclose(f);
    }
    LineCapture lines;
    EXPECT_EQ(load_enemy_sprite(path), nullptr);
    // Only the prefix is checked, because the text after the colon comes from the image loader.
    EXPECT_EQ(lines.count_prefix("[Error] Failed to load sprite image '" + absolute(path) + "': "), 1u);
}

}  // namespace
}  // namespace vd

namespace vd {
namespace {

// The drawing shortcuts (cut margins, encoded blits, shared prepared frames) must not change the
// picture: compare with the plain mirror, scale and blend of the frame.
TEST_F(EnemyTest, PreparedFramesDrawTheSamePictureAsThePlainBlend) {
    struct Sheet {
        const char* file;
        bool translucent;
    };
    // The solid and translucent sheets cover opaque-only and alpha-blended drawing. Each is tried
    // mirrored and not, at three scales, over transparent, partly transparent and opaque
    // backgrounds.
    const Sheet sheets[] = {{"assets/images/enemies/solid.png", false}, {"assets/images/enemies/soft.png", true}};
    for (const auto& sheet_case : sheets) {
        // A 24 x 16 frame with a transparent margin, an asymmetric opaque shape and (optionally)
        // translucent pixels of several alphas.
        SurfacePtr sheet = create_surface(24, 16);
        fill_rect(sheet.get(), SDL_Rect{3, 2, 12, 10}, SDL_Color{200, 40, 90, 255});
        fill_rect(sheet.get(), SDL_Rect{15, 4, 5, 3}, SDL_Color{20, 220, 60, 255});
        if (sheet_case.translucent)
            for (int i = 0; i < 6; ++i)
                fill_rect(sheet.get(), SDL_Rect{4 + i * 3, 12, 3, 3},
                          SDL_Color{250, 250, 10, static_cast<Uint8>(1 + i * 50)});
        tree_->write_png(std::string("client/") + sheet_case.file, sheet.get());
        for (const char* direction : {"left", "right"}) {
            for (double scale : {1.0, 1.5, 2.0}) {
                for (Uint8 background_alpha : {0, 100, 255}) {
                    Json record = enemy_record(1, "idle", {{"idle", action(sheet_case.file, 1)}}, 40, 50);
                    record["direction"] = direction;
                    record["sprite_scale"] = scale;
                    record["health"] = 0;
                    Enemy enemy(record);
                    ASSERT_EQ(enemy.frames.size(), 1u);
                    const SDL_Color background{30, 60, 90, background_alpha};
                    auto drawn = test::blank_surface(160, 120);
                    fill_rect(drawn.get(), SDL_Rect{0, 0, 160, 120}, background);
                    enemy.draw(drawn.get(), 5, 5);
                    enemy.draw(drawn.get(), 5, 5);  // a second draw over the first, from the prepared frame
                    // The reference: the same steps without any shortcut.
                    auto expected = test::blank_surface(160, 120);
                    fill_rect(expected.get(), SDL_Rect{0, 0, 160, 120}, background);
                    // The reference repeats the drawing by hand: mirror for left, scale to a
                    // truncated 24*scale by 16*scale, then blit twice like the two draws.
                    SurfacePtr frame = std::string(direction) == "left" ? flip_horizontal(enemy.frames[0].get())
                                                                        : copy_surface(enemy.frames[0].get());
                    const int sw = static_cast<int>(24 * scale), sh = static_cast<int>(16 * scale);
                    SurfacePtr scaled = scale == 1.0 ? std::move(frame) : vd::scale(frame.get(), sw, sh);
                    // 35 and 45 are the box's top-left after the 5-pixel camera shift. A narrower
                    // sprite is shifted right by (32 - sw + 1) / 2, so 24 pixels gives 4 and a
                    // left of 39. A wider one is shifted left by (sw - 32) / 2, so 36 gives 33 and
                    // 48 gives 27.
                    const int left = 35 - (sw - 32 < 0 ? -((32 - sw + 1) / 2) : (sw - 32) / 2);
                    // The sprite's bottom sits on the box's bottom edge at 45 + 32.
                    const int top = 45 + 32 - sh;
                    blit(scaled.get(), expected.get(), left, top);
                    blit(scaled.get(), expected.get(), left, top);
                    // The bar: black only (health 0).
                    fill_rect(expected.get(), SDL_Rect{35, 35, 32, 4}, SDL_Color{0, 0, 0, 255});
                    int differing = 0;
                    for (int y = 0; y < 120; ++y)
                        for (int x = 0; x < 160; ++x)
                            differing += !same_colour(get_pixel(drawn.get(), x, y), get_pixel(expected.get(), x, y));
                    EXPECT_EQ(differing, 0) << sheet_case.file << " " << direction << " scale " << scale
                                            << " background alpha " << int(background_alpha);
                }
            }
        }
    }
}

}  // namespace
}  // namespace vd
