#include "common/print_line.h"
#include "input/play_controls.h"
#include "player/player.h"
#include "player_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace vd {
namespace {

const PlayerKeys NONE{};
const PlayerKeys LEFT{true, false, false, false};
const PlayerKeys RIGHT{false, true, false, false};
const PlayerKeys BOTH{true, true, false, false};
const PlayerKeys JUMP{false, false, true, false};
const PlayerKeys ATTACK{false, false, false, true};

// A map of `width` by `height` tiles of 32 pixels, empty except for the solid cells listed.
MapCollision open_map(int width, int height, const std::vector<std::pair<int, int>>& solid = {}) {
    std::vector<std::string> rows(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '.'));
    for (auto [col, row] : solid) rows[static_cast<size_t>(row)][static_cast<size_t>(col)] = '#';
    return map_from_rows(rows);
}

// The keys the movement step gets each frame, read as the game loop reads them: SDL's keyboard state
// through the player's bindings (here the defaults), with the taps noted since the last frame.
TEST(PlayerKeysTest, ReadFromTheKeyboardStateThroughTheBindings) {
    struct Case {
        SDL_Scancode held;
        PlayerKeys expected;
    };
    const Case cases[] = {
        {SDL_SCANCODE_LEFT, LEFT},   {SDL_SCANCODE_A, LEFT},       {SDL_SCANCODE_RIGHT, RIGHT},
        {SDL_SCANCODE_D, RIGHT},     {SDL_SCANCODE_SPACE, JUMP},   {SDL_SCANCODE_LCTRL, ATTACK},
        {SDL_SCANCODE_RCTRL, NONE},  {SDL_SCANCODE_W, NONE},       {SDL_SCANCODE_X, NONE},
    };
    PlayControls controls;
    for (const auto& c : cases) {
        std::vector<Uint8> state(SDL_NUM_SCANCODES, 0);
        state[c.held] = 1;
        const PlayerKeys keys = controls.held_this_frame(state.data(), SDL_NUM_SCANCODES);
        EXPECT_EQ(keys.left, c.expected.left) << c.held;
        EXPECT_EQ(keys.right, c.expected.right) << c.held;
        EXPECT_EQ(keys.jump, c.expected.jump) << c.held;
        EXPECT_EQ(keys.attack, c.expected.attack) << c.held;
    }
    const PlayerKeys none = controls.held_this_frame(nullptr, 0);
    EXPECT_FALSE(none.left || none.right || none.jump || none.attack);

    // A jump pressed and let go between two frames: held for the next frame only.
    SDL_Event press{};
    press.type = SDL_KEYDOWN;
    press.key.state = SDL_PRESSED;
    press.key.keysym.sym = SDLK_SPACE;
    press.key.keysym.scancode = SDL_SCANCODE_SPACE;
    controls.note(press);
    const std::vector<Uint8> nothing_held(SDL_NUM_SCANCODES, 0);
    EXPECT_TRUE(controls.held_this_frame(nothing_held.data(), SDL_NUM_SCANCODES).jump);
    EXPECT_FALSE(controls.held_this_frame(nothing_held.data(), SDL_NUM_SCANCODES).jump);
}

// The same map with solid ground from row 14 (y 448) down: a player at y 319 stands on it, and one
// at y 320 stands with its feet a pixel into it.
MapCollision ground_map(int width, int height, std::vector<std::pair<int, int>> solid = {}) {
    for (int row = 14; row < height; ++row)
        for (int col = 0; col < width; ++col) solid.push_back({col, row});
    return open_map(width, height, solid);
}

class Movement : public ::testing::Test {
protected:
    void SetUp() override {
        game.map = ground_map(60, 40);
        player.set_game(&game);
        player.x = 320;
        player.y = 320;
    }
    void place(double x, double y, bool on_ground, double dy = 0) {
        player.x = x;
        player.y = y;
        player.on_ground = on_ground;
        player.dy = dy;
    }
    SheetTree tree;
    LineCapture lines;
    FakeGame game;
    Player player;
};

// One frame of the movement step from a given state: walking, the first frame of a jump and a
// frame later, gravity (0.6 a frame) and the cap of the falling speed (12).
TEST_F(Movement, OneFrameOfPhysics) {
    struct Case {
        const char* what;
        double x, y;
        bool on_ground;
        double dy;
        PlayerKeys keys;
        double x_after, y_after, dy_after;
        bool on_ground_after;
        const char* state;
        const char* direction;
    };
    const Case cases[] = {
        {"left", 320, 320, true, 0, LEFT, 319, 320, 0, true, "walk", "left"},
        {"right", 320, 320, true, 0, RIGHT, 321, 320, 0, true, "walk", "right"},
        {"both: left wins", 320, 320, true, 0, BOTH, 319, 320, 0, true, "walk", "left"},
        {"nothing", 320, 320, true, 0, NONE, 320, 320, 0, true, "idle", "right"},
        {"the first jump frame rises by 7.4", 320, 320, true, 0, JUMP, 320, 312.6, -7.4, false, "jump", "right"},
        // Space held in the air does nothing more: gravity alone, -7.4 + 0.6.
        {"jump held in the air", 320, 312.6, false, -7.4, JUMP, 320, 305.8, -6.8, false, "jump", "right"},
        {"falling without ground", 320, 100, false, 2.0, NONE, 320, 102.6, 2.6, false, "jump", "right"},
        {"11.8 + 0.6 is capped at 12", 320, 0, false, 11.8, NONE, 320, 12, 12, false, "jump", "right"},
        {"12 stays 12", 320, 12, false, 12, NONE, 320, 24, 12, false, "jump", "right"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        place(c.x, c.y, c.on_ground, c.dy);
        player.direction = "right";
        player.current_state = "idle";
        player.handle_input(c.keys);
        EXPECT_NEAR(player.x, c.x_after, 1e-9);
        EXPECT_NEAR(player.y, c.y_after, 1e-9);
        EXPECT_NEAR(player.dy, c.dy_after, 1e-9);
        EXPECT_EQ(player.on_ground, c.on_ground_after);
        EXPECT_EQ(player.current_state, c.state);
        EXPECT_EQ(player.direction, c.direction);
    }
}

TEST_F(Movement, WalkingOffALedgeFallsFromTheNextFrame) {
    // A platform under x 0..159 only (row 14, top 448); the player stands on it at y 319.
    game.map = open_map(60, 40, {{0, 14}, {1, 14}, {2, 14}, {3, 14}, {4, 14}});
    place(100, 319, true);
    // Its columns reach 100 + 127; ground stays under them until the left column passes 159.
    int frame = 0;
    while (player.on_ground && frame < 200) {
        player.handle_input(RIGHT);
        ++frame;
        EXPECT_DOUBLE_EQ(player.y, 319) << frame;
    }
    EXPECT_EQ(frame, 60);  // x 160: the frame its columns leave the platform
    EXPECT_DOUBLE_EQ(player.x, 160);
    EXPECT_EQ(player.current_state, "jump");
    player.handle_input(RIGHT);
    EXPECT_NEAR(player.dy, 0.6, 1e-9);
    EXPECT_NEAR(player.y, 319.6, 1e-9);
}

TEST_F(Movement, StandingAtTheRestHeightStaysStill) {
    // The start place: y 895 on ground that starts at 1024, as on the world's maps.
    std::vector<std::pair<int, int>> ground;
    for (int c = 0; c < 60; ++c) ground.push_back({c, 32});
    game.map = open_map(60, 40, ground);
    place(1200, 895, true);
    for (int i = 0; i < 120; ++i) player.handle_input(NONE);
    EXPECT_DOUBLE_EQ(player.y, 895);
    EXPECT_TRUE(player.on_ground);
    EXPECT_EQ(player.current_state, "idle");
}

// Falls of a player let go from a height; each lands with the point below its box on the last pixel row
// above the top of the first solid tile row under its own columns.
TEST_F(Movement, FallsLandOnTheFirstTileUnderTheBox) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> solid;
        double dy;                   // speed when let go
        std::optional<double> rest;  // where it comes to rest; nothing when it falls on past y 700
    };
    std::vector<std::pair<int, int>> flat;
    for (int c = 0; c < 60; ++c) flat.push_back({c, 20});  // top 640
    // The box spans x 320..447: columns 10..13.
    const Case cases[] = {
        {"flat ground", flat, 0, 640 - 1 - 128},
        {"flat ground at the largest fall speed", flat, 12, 640 - 1 - 128},
        {"one-tile pillar under the middle", {{11, 20}}, 0, 640 - 1 - 128},
        {"platform edge under the left column only", {{10, 20}}, 0, 640 - 1 - 128},
        {"platform edge under the right column only", {{13, 20}}, 0, 640 - 1 - 128},
        {"one-tile floor at the largest fall speed", {{10, 15}, {11, 15}, {12, 15}, {13, 15}}, 12, 480 - 1 - 128},
        // x 574, one body width right of the box's right column, lies in column 17.
        {"tile a body width to the right", {{17, 20}}, 0, std::nullopt},
        {"tile a body width to the right at the largest fall speed", {{17, 20}}, 12, std::nullopt},
        {"tile right of the box", {{14, 20}}, 0, std::nullopt},
        {"tile just left of the box", {{9, 20}}, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        game.map = open_map(60, 40, c.solid);
        place(320, 100, false, c.dy);
        int frames = 0;
        while (!player.on_ground && player.y < 700 && frames < 1000) {
            player.handle_input(NONE);
            ++frames;
            EXPECT_LE(player.dy, 12) << c.what;
        }
        if (c.rest) {
            EXPECT_TRUE(player.on_ground) << c.what;
            EXPECT_DOUBLE_EQ(player.y, *c.rest) << c.what;
            EXPECT_DOUBLE_EQ(player.dy, 0) << c.what;
            // Standing there, it stays.
            for (int i = 0; i < 5; ++i) player.handle_input(NONE);
            EXPECT_TRUE(player.on_ground) << c.what;
            EXPECT_DOUBLE_EQ(player.y, *c.rest) << c.what;
        } else {
            EXPECT_FALSE(player.on_ground) << c.what;
            EXPECT_GE(player.y, 700) << c.what;
        }
    }
}

TEST_F(Movement, JumpLandsBackOnFlatGround) {
    place(320, 319, true);  // standing on the ground of row 14
    player.handle_input(JUMP);
    EXPECT_FALSE(player.on_ground);
    int frames = 1;
    double top = player.y;
    while (!player.on_ground && frames < 200) {
        player.handle_input(NONE);
        top = std::min(top, player.y);
        ++frames;
    }
    EXPECT_TRUE(player.on_ground);
    EXPECT_DOUBLE_EQ(player.y, 319);
    EXPECT_LT(top, 319 - 40);
    // Space held: the next frame jumps again.
    player.handle_input(JUMP);
    EXPECT_FALSE(player.on_ground);
    EXPECT_NEAR(player.y, 319 - 7.4, 1e-9);
}

TEST_F(Movement, RiseStoppedByATileStillTakesTheStep) {
    // A tile right above the head: row 9 (288..319), under the box's left column.
    game.map = open_map(60, 40, {{10, 9}});
    place(320, 325, false, -5.0);
    player.handle_input(NONE);
    // dy = -4.4; new y 320.6 does not reach row 9 yet.
    EXPECT_NEAR(player.y, 320.6, 1e-9);
    EXPECT_NEAR(player.dy, -4.4, 1e-9);
    player.handle_input(NONE);
    // dy = -3.8; new y 316.8 reaches row 9: the rise stops but y still moves.
    EXPECT_NEAR(player.y, 316.8, 1e-9);
    EXPECT_DOUBLE_EQ(player.dy, 0);
    player.handle_input(NONE);
    EXPECT_NEAR(player.dy, 0.6, 1e-9);  // gravity takes over
}

TEST_F(Movement, OnlyTilesOverTheBoxStopARise) {
    struct Case {
        const char* what;
        int column;  // of a tile on row 9 (288..319); the box spans x 320..447, columns 10..13
        bool stops;
    };
    const Case cases[] = {
        {"over the left column", 10, true},
        {"over the middle", 12, true},
        {"over the right column", 13, true},
        {"right of the box", 14, false},
        {"a body width to the right", 17, false},  // x 574 = 447 + 127
        {"left of the box", 9, false},
    };
    for (const Case& c : cases) {
        game.map = open_map(60, 40, {{c.column, 9}});
        place(320, 321, false, -5.0);  // new y 316.6 reaches row 9
        player.handle_input(NONE);
        EXPECT_NEAR(player.y, 316.6, 1e-9) << c.what;
        EXPECT_EQ(player.dy == 0, c.stops) << c.what;
    }
}

TEST_F(Movement, WallStopsTheMoveButKeepsWalking) {
    // A tile at the box's top-right corner after one step right: column 14 (448..479), row 10.
    game.map = ground_map(60, 40, {{14, 10}});
    place(320, 320, true);
    player.handle_input(RIGHT);
    EXPECT_DOUBLE_EQ(player.x, 320);
    EXPECT_DOUBLE_EQ(player.dx, 1);
    EXPECT_EQ(player.current_state, "walk");
    EXPECT_EQ(player.direction, "right");
}

TEST_F(Movement, TileBetweenTheCornersDoesNotBlock) {
    // Column 11 (352..383) lies between the box's left (321) and right (448) columns, row 11 between
    // its top and bottom rows.
    game.map = ground_map(60, 40, {{11, 11}, {12, 10}});
    place(320, 320, true);
    player.handle_input(RIGHT);
    EXPECT_DOUBLE_EQ(player.x, 321);
}

TEST_F(Movement, MapEdgesDoNotBlock) {
    game.map = ground_map(20, 20);
    place(0, 320, true);
    player.handle_input(LEFT);
    EXPECT_DOUBLE_EQ(player.x, -1);
}

TEST_F(Movement, FallOutOfTheMapPutsThePlayerBack) {
    struct Case {
        int map_width;  // tiles
        double x;
        double put_back_x;
    };
    const Case cases[] = {
        {20, 300, 1110},    // narrow map: 640 - 128 = 512, still at least 1110
        {100, 2000, 2000},  // inside a wide map: x kept
        {100, 5000, 3072},  // right of the map: 3200 - 128
        {100, 500, 1110},
    };
    for (const auto& c : cases) {
        game.map = open_map(c.map_width, 10);  // 320 pixels high
        place(c.x, 420.5, false, 0.0);          // dy becomes 0.6: y 421.1 > 420
        lines.lines.clear();
        player.handle_input(NONE);
        EXPECT_DOUBLE_EQ(player.y, 750);
        EXPECT_DOUBLE_EQ(player.x, c.put_back_x);
        EXPECT_DOUBLE_EQ(player.dy, 0);
        EXPECT_FALSE(player.on_ground);
        EXPECT_EQ(lines.count("[DEBUG] Player fell off map \u2014 respawning at safe height"), 1);
    }
    // Exactly 100 below the edge is not out.
    game.map = open_map(20, 10);
    place(300, 419.4, false, 0.0);
    player.handle_input(NONE);
    EXPECT_DOUBLE_EQ(player.y, 420);
}

TEST_F(Movement, WithoutAMapNothingCollidesAndNothingFallsOut) {
    game.has_map = false;
    EXPECT_FALSE(player._collides(0, 0));
    place(300, 100000, false, 12);
    LineCapture quiet;
    player.handle_input(NONE);
    EXPECT_DOUBLE_EQ(player.y, 100012);
    EXPECT_TRUE(quiet.lines.empty());
    Player lone;  // no game at all
    lone.handle_input(RIGHT);
    EXPECT_DOUBLE_EQ(lone.x, 1);
}

TEST_F(Movement, CollisionLayersAreAllConsulted) {
    game.map = open_map(10, 10);
    MapCollision::Layer second;
    second.width = 10;
    second.height = 10;
    second.tiles.assign(100, 0);
    second.tiles[5 * 10 + 5] = 7;  // column 5, row 5
    game.map.layers.push_back(second);
    EXPECT_TRUE(player._collides(160 - 127, 160 - 127));  // bottom-right corner on (160, 160)
    EXPECT_FALSE(player._collides(160 - 128, 160 - 128));
    EXPECT_TRUE(player._collides(191, 191, 5, 5));  // top-left corner; dx, dy change nothing
    EXPECT_FALSE(player._collides(192, 192));
}

TEST_F(Movement, AttackFreezesFacingButNotTheJump) {
    place(320, 320, true);
    player.direction = "right";
    player.handle_input(ATTACK);
    EXPECT_TRUE(player.attacking);
    EXPECT_EQ(player.current_state, "attack");
    player.handle_input(PlayerKeys{true, false, true, false});  // left and jump during the attack
    EXPECT_DOUBLE_EQ(player.x, 320);
    EXPECT_EQ(player.direction, "right");
    EXPECT_FALSE(player.on_ground);
    EXPECT_TRUE(player.attacking);
    EXPECT_EQ(player.current_state, "attack");
}

TEST_F(Movement, CombatStanceRunsOutOnTheFrameClock) {
    place(320, 320, true);
    player.handle_input(ATTACK);
    int frames = 1;
    while (player.attacking && frames < 1000) {
        player.handle_input(NONE);
        ++frames;
    }
    EXPECT_EQ(frames, 48);  // six frames of eight at attack speed 1.0
    EXPECT_EQ(player.current_state, "attack_idle");
    EXPECT_DOUBLE_EQ(player.attack_idle_timer, 10.0);
    game.frame_ms = 1000;
    for (int i = 0; i < 9; ++i) player.handle_input(NONE);
    EXPECT_EQ(player.current_state, "attack_idle");
    EXPECT_NEAR(player.attack_idle_timer, 1.0, 1e-9);
    player.handle_input(NONE);
    EXPECT_EQ(player.current_state, "idle");
    EXPECT_EQ(player.attack_idle_timer, 0);
}

TEST_F(Movement, MovingEndsTheCombatStanceAtOnce) {
    place(320, 320, true);
    player.current_state = "attack_idle";
    player.attack_idle_timer = 5.0;
    player.handle_input(NONE);
    EXPECT_EQ(player.current_state, "attack_idle");
    player.handle_input(RIGHT);
    EXPECT_EQ(player.attack_idle_timer, 0);
    EXPECT_EQ(player.current_state, "walk");
}

TEST_F(Movement, HoldingAttackRepeatsAttacksBackToBack) {
    place(320, 320, true);
    int starts = 0;
    bool was_attacking = false;
    for (int i = 0; i < 48 * 3; ++i) {
        player.handle_input(ATTACK);
        if (player.attacking && !was_attacking) ++starts;
        was_attacking = player.attacking;
    }
    // The frame an attack ends leaves the stance; the next frame starts the next attack.
    EXPECT_EQ(starts, 3);
}

}  // namespace
}  // namespace vd
