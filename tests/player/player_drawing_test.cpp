/*
 * Tests how the player's composite image, weapon sprites and debug hitbox view are drawn, by
 * reading single screen pixels. The Drawing fixture writes a generated sheet tree with one look
 * and a sword before the Player is built, so the player's sheets exist when it is created. Each
 * check compares a pixel with frame_colour for a tag, sheet row and column, or with the backdrop
 * the screen is filled with. HitboxView creates a media layer before the fixture's own setup,
 * turns the debug view on, and destroys the player before the media layer.
 */
#include "common/print_line.h"
#include "core/clock.h"
#include "gfx/media.h"
#include "gfx/raster.h"
#include "player/player.h"
#include "player_test_support.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace vd {
namespace {

// Every draw starts on this colour, so any pixel the player leaves unpainted reads back as
// BACKDROP.
const SDL_Color BACKDROP{1, 2, 3, 255};

// All four channels are compared, so a pixel blended with any transparency fails the match.
bool same_colour(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// SDL_Color channels are Uint8; std::to_string promotes them to int, so the message shows numbers
// such as "(1,2,3,255)" and not characters.
std::string describe(SDL_Color c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}

// Tags of the generated look (see SheetTree::write_look): 16 x state index + layer.
int tag(const char* state, int layer) {
    // The position in this list is the state index, so tag("attack", BODY) is 16 * 3 + 1 = 49.
    const char* states[] = {"walk", "idle", "jump", "attack", "attack_idle"};
    for (int i = 0; i < 5; ++i)
        if (std::string(states[i]) == state) return 16 * i + layer;
    // Names outside the list give -1.
    return -1;
}
// Layer numbers stay below 16, so 16 x state index + layer never gives two states the same tag.
enum Layer { BODY = 1, LEGS = 2, FEET = 3, TORSO = 4, HEAD = 5, HAIR = 6 };
// The sword's sheet tags lie above 16 * 4 + 6 = 70, the largest tag the look produces.
constexpr int SWORD_IDLE = 100;
constexpr int SWORD_SLASH = 101;

// Rows of the character frame (179 high, scaled 2.8) where one layer shows on top.
struct Band {
    Layer layer;
    int y;  // inside the character frame
};
// The bands run from top to bottom, and each y is inside the frame, so callers add the frame's top
// of 32 in the composite.
const Band BANDS[] = {{HAIR, 28}, {HEAD, 50}, {TORSO, 90}, {LEGS, 123}, {BODY, 145}, {FEET, 170}};

class Drawing : public ::testing::Test {
protected:
    // The sheets are written before the Player is constructed, and the screen is filled only after
    // the player exists.
    void SetUp() override {
        tree.write_look("Male", "Medium 01 - Page");
        tree.write_sword();
        player = std::make_unique<Player>();
        player->x = 1000;
        player->y = 800;
        screen = create_surface(1920, 1080);
        fill_rect(screen.get(), SDL_Rect{0, 0, 1920, 1080}, BACKDROP);
    }
    // The screen pixel at a point of the composite, drawn with a zero offset at (864, 726).
    SDL_Color at(int cx, int cy) const { return get_pixel(screen.get(), 864 + cx, 726 + cy); }
    // at() is read once for the check and once more for the failure message.
    void expect_at(int cx, int cy, SDL_Color expected, const std::string& what) const {
        EXPECT_TRUE(same_colour(at(cx, cy), expected)) << what << " at " << cx << "," << cy << ": "
                                                        << describe(at(cx, cy)) << " wanted " << describe(expected);
    }
    // The screen is refilled so that pixels from an earlier draw cannot pass a later check.
    void redraw() {
        fill_rect(screen.get(), SDL_Rect{0, 0, 1920, 1080}, BACKDROP);
        player->draw(screen.get());
    }
    // A sword subtype with attack_range 120; EquippedWeaponFromTheInventory shows that subtype
    // "sword" maps to sprite sword_01.
    void equip_sword() {
        player->update_equipped_weapon(Json::parse(R"({"item_id": 5, "seed_data": {"name": "Iron Sword",
            "subtype": "sword", "stats": {"attack_range": 120}}})"));
    }
    SheetTree tree;
    // The printed lines are collected here; tests clear lines.lines before the calls whose output
    // they check.
    LineCapture lines;
    std::unique_ptr<Player> player;
    SurfacePtr screen;
};

// The player box is 128 by 128 at (1000, 800). Its centre x is 1064, and 1064 - 401 / 2 = 864; its
// bottom is 928, and 928 + 9 = 937 = 726 + 211.
TEST_F(Drawing, CompositeSitsCentredWithItsBottom9PixelsBelowTheBox) {
    // 401 = 100 left padding + 179 frame + 122 right padding; 211 is the height of the sword's
    // idle frame.
    ASSERT_EQ(player->image->w, 401);
    ASSERT_EQ(player->image->h, 211);
    player->draw(screen.get());
    // The character frame starts at (100, 32) inside the composite at (864, 726).
    expect_at(100, 32 + 145, frame_colour(tag("idle", BODY), 3, 0), "first body column");
    // 278 = 100 + 179 - 1 is the frame's last column.
    expect_at(278, 32 + 145, frame_colour(tag("idle", BODY), 3, 0), "last body column");
    expect_at(99, 32 + 145, BACKDROP, "left padding");
    expect_at(279, 32 + 145, BACKDROP, "right of the frame");
    expect_at(150, 31, BACKDROP, "above the frame");
    // The frame's bottom row, 32 + 179 - 1 = 210, is also the composite's last row.
    expect_at(150, 210, frame_colour(tag("idle", FEET), 3, 0), "bottom row");
    expect_at(150, 211, BACKDROP, "below the composite");
    // Camera offsets move everything.
    fill_rect(screen.get(), SDL_Rect{0, 0, 1920, 1080}, BACKDROP);
    // The offsets are added to the screen position: 864 - 500 = 364 and 726 - 300 = 426.
    player->draw(screen.get(), -500, -300);
    EXPECT_TRUE(same_colour(get_pixel(screen.get(), 364 + 100, 426 + 32 + 145), frame_colour(tag("idle", BODY), 3, 0)));
}

TEST_F(Drawing, LayersInOrderFromTheFacingRow) {
    struct Case {
        const char* direction;
        int row;
    };
    // The facing picks the sheet row: right and up both use row 3, left uses row 1.
    for (const Case& c : {Case{"right", 3}, Case{"left", 1}, Case{"up", 3}}) {
        player->direction = c.direction;
        player->current_state = "walk";
        player->current_frame = 4;
        redraw();
        for (const Band& band : BANDS) {
            expect_at(150, 32 + band.y, frame_colour(tag("walk", band.layer), c.row, 4),
                      std::string(c.direction) + " layer " + std::to_string(band.layer));
        }
    }
}

TEST_F(Drawing, FramesBeyondARowShowItsLastFrame) {
    // The stance sheets have two columns; a frame carried over from walking shows the last one.
    player->current_state = "attack_idle";
    // Frame 7 lies past the two stance columns and is clamped to column 1.
    player->current_frame = 7;
    redraw();
    expect_at(150, 32 + 145, frame_colour(tag("attack_idle", BODY), 3, 1), "clamped frame");
}

TEST_F(Drawing, SheetsOfTwoRowsUseRowOneForBothFacings) {
    SheetTree small;
    const std::string chars = "client/assets/images/characters/";
    // Each sheet here has 3 columns and 2 rows, so only row 1 can serve as a facing row.
    small.write_sheet(chars + "Body/Male/Walk.png", 3, 2, 40);
    small.write_sheet(chars + "Body/Male/Idle.png", 3, 2, 41);
    LineCapture quiet;
    Player p;
    for (const char* direction : {"left", "right"}) {
        p.direction = direction;
        fill_rect(screen.get(), SDL_Rect{0, 0, 1920, 1080}, BACKDROP);
        p.x = 1000;
        p.y = 800;
        p.draw(screen.get());
        EXPECT_TRUE(same_colour(at(150, 100), frame_colour(41, 1, 0))) << direction << " " << describe(at(150, 100));
    }
}

// In idle, walk and jump no weapon surface is returned even with a sword equipped.
TEST_F(Drawing, NoWeaponOutsideAttacksOrWithoutOne) {
    equip_sword();
    for (const char* state : {"idle", "walk", "jump"}) {
        player->current_state = state;
        EXPECT_EQ(player->get_weapon_surface(), nullptr) << state;
        redraw();
        expect_at(300, 150, BACKDROP, state);  // right of the character, where a slash would show
    }
    // An empty Json unequips the weapon, so even an attack then gets no surface.
    player->update_equipped_weapon(Json());
    player->attacking = true;
    player->current_state = "attack";
    EXPECT_EQ(player->get_weapon_surface(), nullptr);
}

TEST_F(Drawing, SlashCentredOnTheCharacterAndMoved) {
    equip_sword();
    player->attacking = true;
    player->current_state = "attack";
    player->current_frame = 2;
    struct Case {
        const char* direction;
        int left;  // the 160-pixel slash frame: 100 + 89 - 80 + offset
        int row;
    };
    // 100 + 89 - 80 = 109, moved by +10 facing right (119) and by -10 facing left (99).
    for (const Case& c : {Case{"right", 119, 3}, Case{"left", 99, 1}}) {
        player->direction = c.direction;
        redraw();
        const int top = 32 + 179 - 160 + 75;  // 126
        const SDL_Color slash = frame_colour(SWORD_SLASH, c.row, 2);
        expect_at(c.left, top, slash, std::string(c.direction) + " top-left");
        expect_at(c.left + 159, top + 84, slash, std::string(c.direction) + " right edge");
        // Facing left, column 98 falls in the padding and shows the backdrop; facing right, column
        // 118 is inside the frame and shows the body.
        expect_at(c.left - 1, 32 + 145, c.left - 1 >= 100 ? frame_colour(tag("attack", BODY), c.row, 2) : BACKDROP,
                  std::string(c.direction) + " left of the slash");
        // The row just above the slash's top of 126 still shows the torso, so the slash covers
        // only the rows it spans.
        expect_at(c.left + 50, top - 1, frame_colour(tag("attack", TORSO), c.row, 2),
                  std::string(c.direction) + " above the slash");
    }
}

TEST_F(Drawing, StanceSwordAtTheLeftEdgeMovedForEitherFacing) {
    equip_sword();
    player->current_state = "attack_idle";
    player->current_frame = 1;
    for (const char* direction : {"right", "left"}) {
        player->direction = direction;
        // The facing picks the sheet row as for the character: left uses row 1, right uses row 3.
        const int row = std::string(direction) == "left" ? 1 : 3;
        redraw();
        // The 211-pixel frame at (100 - 120, 32 + 179 - 211 + 115) = (-20, 115).
        const SDL_Color sword = frame_colour(SWORD_IDLE, row, 1);
        // The frame starts at x -20 and is clipped, so column 0 is its first visible column.
        expect_at(0, 115, sword, direction);
        // 190 = -20 + 211 - 1 is the sword frame's last column, and 210 is the composite's last
        // row.
        expect_at(190, 210, sword, direction);
        expect_at(191, 32 + 145, frame_colour(tag("attack_idle", BODY), row, 1), direction);
        expect_at(150, 114, frame_colour(tag("attack_idle", TORSO), row, 1), direction);
    }
}

TEST_F(Drawing, AWeaponFrameLargerThanTheCompositeIsShrunk) {
    equip_sword();
    SurfacePtr big = create_surface(500, 300);
    fill_rect(big.get(), SDL_Rect{0, 0, 500, 300}, SDL_Color{200, 0, 200, 255});
    // A single 500 by 300 frame replaces the sword's halfslash grid.
    player->animations.weapons["sword_01"]["halfslash"] = FrameGrid{{share(std::move(big))}};
    player->attacking = true;
    player->direction = "right";
    redraw();
    // factor min(401/500, 211/300) -> 351 by 211, placed at 100 + 89 - 175 + 10 = 24, 32 + 179 - 211 + 75 = 75.
    const SDL_Color magenta{200, 0, 200, 255};
    expect_at(24, 100, magenta, "left edge");
    // 374 = 24 + 351 - 1 is the last column of the shrunk frame.
    expect_at(374, 100, magenta, "right edge");
    expect_at(375, 100, BACKDROP, "past the shrunk frame");
    expect_at(23, 100, BACKDROP, "before it");
}

TEST_F(Drawing, EquippedWeaponFromTheInventory) {
    struct Case {
        const char* data;
        std::optional<std::string> sprite;
        double range;
        const char* line;  // nullptr: nothing printed
    };
    // A missing or non-numeric attack_range gives 100; an unknown or missing subtype gives
    // sword_01; null or {} clears the sprite, sets the range to 100 and prints nothing.
    const Case cases[] = {
        {R"({"item_id": 1, "seed_data": {"name": "Iron Sword", "subtype": "sword", "stats": {"attack_range": 150}}})",
         "sword_01", 150, "[Player] Equipped weapon: Iron Sword (sword_01) Range: 150"},
        {R"({"item_id": 2, "seed_data": {"name": "Hand Axe", "subtype": "axe", "stats": {"attack_range": 80.5}}})",
         "axe_01", 80.5, "[Player] Equipped weapon: Hand Axe (axe_01) Range: 80.5"},
        {R"({"item_id": 3, "seed_data": {"name": "Short Bow", "subtype": "bow", "stats": {}}})", "bow_01", 100,
         "[Player] Equipped weapon: Short Bow (bow_01) Range: 100"},
        {R"({"item_id": 4, "seed_data": {"name": "Shiv", "subtype": "dagger"}})", "dagger_01", 100,
         "[Player] Equipped weapon: Shiv (dagger_01) Range: 100"},
        {R"({"item_id": 5, "seed_data": {"name": "Rod", "subtype": "staff", "stats": {"attack_range": "far"}}})",
         "staff_01", 100, "[Player] Equipped weapon: Rod (staff_01) Range: 100"},
        {R"({"item_id": 6, "seed_data": {"name": "Odd", "subtype": "spoon"}})", "sword_01", 100,
         "[Player] Equipped weapon: Odd (sword_01) Range: 100"},
        {R"({"item_id": 7, "seed_data": {"name": "Blank"}})", "sword_01", 100,
         "[Player] Equipped weapon: Blank (sword_01) Range: 100"},
        {R"(null)", std::nullopt, 100, nullptr},
        {R"({})", std::nullopt, 100, nullptr},
    };
    for (const auto& c : cases) {
        // 55 is not a result of any case, so a range left unchanged would fail the check.
        player->equipped_weapon_range = 55;
        lines.lines.clear();
        player->update_equipped_weapon(Json::parse(c.data));
        EXPECT_EQ(player->equipped_weapon_sprite, c.sprite) << c.data;
        EXPECT_DOUBLE_EQ(player->equipped_weapon_range, c.range) << c.data;
        if (c.line) {
            EXPECT_EQ(lines.lines, std::vector<std::string>{c.line});
        } else {
            EXPECT_TRUE(lines.lines.empty()) << c.data;
        }
    }
}

TEST_F(Drawing, AxeSetsTheRangeButDrawsNoWeapon) {
    player->update_equipped_weapon(Json::parse(
        R"({"item_id": 2, "seed_data": {"name": "Axe", "subtype": "axe", "stats": {"attack_range": 140}}})"));
    player->attacking = true;
    player->direction = "right";
    EXPECT_EQ(player->get_weapon_surface(), nullptr);
    redraw();
    expect_at(300, 150, BACKDROP, "no slash");
    // The attack hitbox is as wide as the range passed in, here the axe's 140.
    EXPECT_EQ(player->get_attack_hitbox(player->equipped_weapon_range).w, 140);
}

// ---- the hitbox view ----

class HitboxView : public Drawing {
protected:
    void SetUp() override {
        // With overwrite 0, a driver already set in the environment is kept.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // The media layer is created before Drawing::SetUp builds the player.
        media = std::make_unique<MediaLayer>();
        Drawing::SetUp();
        player->debug_draw_hitbox = true;
        player->direction = "right";
        lines.lines.clear();
    }
    void TearDown() override {
        // The player is released before the media layer, the reverse of the order they were
        // created in.
        player.reset();
        media.reset();
    }
    std::unique_ptr<MediaLayer> media;
};

// The rectangle's centre is (1053 + 50, 800 + 64) = (1103, 864), and the cross reaches from 1097
// to 1109 and from 858 to 870.
TEST_F(HitboxView, ClientRectanglesOverThePlayer) {
    player->draw(screen.get());
    // The visual rectangle (1053, 800, 100, 128): outlined in red, 2 pixels.
    EXPECT_TRUE(same_colour(get_pixel(screen.get(), 1053, 860), SDL_Color{255, 128, 0, 255}));  // orange over red
    const SDL_Color inside = get_pixel(screen.get(), 1070, 830);
    EXPECT_GT(inside.r, 60);  // tinted red and orange over the sheet's colours
    // The yellow cross at the centre (1103, 864), 6 pixels either side.
    auto yellow = [&](int x, int y) {
        const SDL_Color c = get_pixel(screen.get(), x, y);
        return c.r > 240 && c.g > 220 && c.b < 20;
    };
    EXPECT_TRUE(yellow(1097, 864));
    EXPECT_TRUE(yellow(1109, 864));
    EXPECT_TRUE(yellow(1103, 858));
    EXPECT_TRUE(yellow(1103, 870));
    // 1095 and 855 lie past the cross's 6-pixel arms.
    EXPECT_FALSE(yellow(1095, 864));
    EXPECT_FALSE(yellow(1103, 855));
    EXPECT_TRUE(lines.lines.empty());
}

TEST_F(HitboxView, ReportDrawnThenDroppedWhenStale) {
    const long long now = now_ms();
    player->server_debug_data = Json{{"attack_rect", {{"x", 1200}, {"y", 600}, {"w", 50}, {"h", 60}}},
                                     {"enemy_rect", {{"x", 1300}, {"y", 600}, {"w", 32}, {"h", 32}}},
                                     {"timestamp", now}};
    player->draw(screen.get());
    EXPECT_TRUE(same_colour(get_pixel(screen.get(), 1201, 630), SDL_Color{0, 0, 255, 255}));  // blue outline
    EXPECT_TRUE(same_colour(get_pixel(screen.get(), 1301, 610), SDL_Color{0, 255, 0, 255}));  // green outline
    EXPECT_TRUE(lines.lines.empty());
    EXPECT_FALSE(player->server_debug_data.is_null());

    // A timestamp 6000 ms old makes the next draw print one line and set the report to null.
    player->server_debug_data["timestamp"] = now - 6000;
    player->draw(screen.get());
    EXPECT_EQ(lines.lines, std::vector<std::string>{"[DEBUG] Clearing stale server debug data"});
    EXPECT_TRUE(player->server_debug_data.is_null());
}

TEST_F(HitboxView, BrokenReportPrintsTheErrorAndTheFrameGoesOn) {
    // attack_rect has no "w", so drawing it fails.
    player->server_debug_data = Json{{"attack_rect", {{"x", 1200}, {"y", 600}, {"h", 60}}}, {"timestamp", now_ms()}};
    player->draw(screen.get());
    ASSERT_EQ(lines.lines.size(), 1u);
    // rfind with position 0 matches only at the start, so this checks for the prefix.
    EXPECT_EQ(lines.lines[0].rfind("[DEBUG] Error drawing attack hitbox: ", 0), 0u) << lines.lines[0];
    // The player itself was drawn before the view.
    expect_at(150, 32 + 145, frame_colour(tag("idle", BODY), 3, 0), "player");
}

}  // namespace
}  // namespace vd
