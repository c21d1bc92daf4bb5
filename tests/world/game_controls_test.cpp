// The controls in play: rebound keys, gamepads (SDL's virtual joystick) in play, over the in-game
// windows and in the inventory, the controls overlay and screenshots.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chat/chat.h"
#include "core/config.h"
#include "core/user_paths.h"
#include "gfx/raster.h"
#include "gfx/window.h"
#include "ingame/controls_overlay.h"
#include "ingame/countdown_popup.h"
#include "ingame/game_menu.h"
#include "ingame/inventory_pad_cursor.h"
#include "ingame/inventory_window.h"
#include "input/play_controls.h"
#include "network/game_client.h"
#include "player/player.h"
#include "support/virtual_pad.h"
#include "world/game_loop.h"
#include "world/notice.h"
#include "world_fixture.h"
#include "support/synthetic_events.h"

namespace vd {
namespace {

using test::key_down;
using test::key_up;

namespace fs = std::filesystem;
using test::HeldKey;
using test::PrintedLines;
using test::VirtualPad;

void push(SDL_Event e) { SDL_PushEvent(&e); }

class GameControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensure_media();
        client.connect();
        client.set_char_id(Json(42));
    }
    void TearDown() override {
        game.reset();
        client.close();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // A fresh player and stay, started as loop() starts it; waits for the start's three lines.
    GameLoop& start() {
        game.reset();
        player = test::make_player(42);
        const std::size_t before = server.settled_lines(client).size();
        game = std::make_unique<GameLoop>(client, player, "world_test.tmx");
        game->_setup_loop_variables(window.surface());
        game->_start_play();
        server.wait_for_lines(before + 3);
        return *game;
    }
    // One frame of events and update at a steady 16 ms, drawn so the windows react as on screen.
    void frame() {
        game->_handle_events(window);
        game->_update_all(0.016);
        game->_draw_all(window);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // The "update_state" lines the server has received since line `from`.
    std::vector<std::string> reports_since(std::size_t from) {
        std::vector<std::string> out;
        const std::vector<std::string> lines = server.settled_lines(client);
        for (std::size_t i = from; i < lines.size(); ++i)
            if (lines[i].find("\"update_state\"") != std::string::npos) out.push_back(lines[i]);
        return out;
    }

    test::MapTree tree;
    test::SingleClientServer server;
    GameClient client{"127.0.0.1", server.port()};
    Window window{800, 600, false, "test"};
    std::shared_ptr<Player> player;
    std::unique_ptr<GameLoop> game;
};

// ---------------------------------------------------------------------------------------------
// Rebound keys

TEST_F(GameControlsTest, JumpReboundOnWSendsTheSameReportsAsSpaceDid) {
    // The same run and jump, once with today's keys and once with jump on W.
    const auto run_and_jump = [&](SDL_Scancode jump_key) {
        const std::size_t from = server.settled_lines(client).size();
        {
            HeldKey right(SDL_SCANCODE_D);
            frames(3);
            HeldKey jump(jump_key);
            frames(2);
        }
        frames(40);
        return reports_since(from);
    };
    start();
    const std::vector<std::string> with_space = run_and_jump(SDL_SCANCODE_SPACE);
    ASSERT_GE(with_space.size(), 4u);

    fs::create_directories(tree.base() + "/client/data");
    KeyBindings bindings;
    ASSERT_EQ(bindings.rebind(InputAction::jump, *KeyChord::parse("J")), std::nullopt);
    ASSERT_TRUE(bindings.save(key_bindings_path()));
    start();
    EXPECT_EQ(game->controls->bindings.keys_text(InputAction::jump), "J");
    EXPECT_EQ(run_and_jump(SDL_SCANCODE_J), with_space);

    // Space does nothing now: a run with it is a run with a key that does nothing.
    start();
    const std::vector<std::string> space_now = run_and_jump(SDL_SCANCODE_SPACE);
    start();
    const std::vector<std::string> no_jump = run_and_jump(SDL_SCANCODE_Q);
    EXPECT_EQ(space_now, no_jump);
    EXPECT_NE(no_jump, with_space);
}

// A key pressed and let go between two frames (while a frame ran long) still counts as held for
// one frame; a tap made while the game menu has the keys is forgotten, not kept for later.
TEST_F(GameControlsTest, ATapShorterThanAFrameCountsForOneFrame) {
    start();
    frames(30);
    ASSERT_TRUE(player->on_ground);
    const double ground = player->y;
    const auto tap = [](SDL_Keycode key) {
        push(key_down(key));
        push(key_up(key));
    };
    tap(SDLK_SPACE);
    frame();
    EXPECT_LT(player->dy, 0.0) << "the tapped jump was lost";
    double top = player->y;
    for (int i = 0; i < 90 && !player->on_ground; ++i) {
        frame();
        top = std::min(top, player->y);
    }
    EXPECT_LT(top, ground - 40);
    EXPECT_EQ(player->y, ground);

    const double x = player->x;
    tap(SDLK_RIGHT);
    frame();
    const double stepped = player->x;
    EXPECT_GT(stepped, x) << "the tapped step was lost";
    frames(3);
    EXPECT_EQ(player->x, stepped) << "a tap counts for one frame only";

    push(key_down(SDLK_ESCAPE));
    frame();
    ASSERT_TRUE(game->show_menu);
    tap(SDLK_d);
    tap(SDLK_SPACE);
    frame();
    game->show_menu = false;
    frames(3);
    EXPECT_EQ(player->x, stepped);
    EXPECT_TRUE(player->on_ground);
}

TEST_F(GameControlsTest, PressActionsFollowTheirKeys) {
    fs::create_directories(tree.base() + "/client/data");
    KeyBindings bindings;
    ASSERT_EQ(bindings.rebind(InputAction::status, *KeyChord::parse("P")), std::nullopt);
    ASSERT_EQ(bindings.rebind(InputAction::inventory, *KeyChord::parse("Tab")), std::nullopt);
    ASSERT_TRUE(bindings.save(key_bindings_path()));
    start();
    push(key_down(SDLK_o));
    frame();
    EXPECT_FALSE(game->status_window_open);
    push(key_down(SDLK_p));
    frame();
    EXPECT_TRUE(game->status_window_open);
    push(key_down(SDLK_i));
    frame();
    EXPECT_FALSE(game->inventory_window->is_open);
    push(key_down(SDLK_TAB));
    frame();
    EXPECT_TRUE(game->inventory_window->is_open);
    push(key_down(SDLK_TAB));  // the inventory key closes it again
    frame();
    EXPECT_FALSE(game->inventory_window->is_open);
}

// The chat key is one of the bindings: moved to T, T opens the chat line and Return no longer does.
TEST_F(GameControlsTest, TheChatLineOpensWithItsReboundKey) {
    fs::create_directories(tree.base() + "/client/data");
    KeyBindings bindings;
    ASSERT_EQ(bindings.rebind(InputAction::chat, *KeyChord::parse("T")), std::nullopt);
    ASSERT_TRUE(bindings.save(key_bindings_path()));
    client.adopt_features(Json{{"action", "enter_game_ok"}, {"features", Json::array({"chat"})}});
    start();
    push(key_down(SDLK_RETURN));
    frame();
    EXPECT_FALSE(game->chat->typing()) << "Return is not the chat key any more";
    push(key_down(SDLK_t));
    frame();
    ASSERT_TRUE(game->chat->typing());
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "hi");
    push(text);
    push(key_down(SDLK_RETURN));  // in the open line Return sends, whatever opened it
    frame();
    EXPECT_FALSE(game->chat->typing());
    std::vector<std::string> chat_lines;
    for (const std::string& line : server.settled_lines(client))
        if (line.find(R"("action":"chat")") != std::string::npos) chat_lines.push_back(line);
    EXPECT_EQ(chat_lines, std::vector<std::string>{R"({"action":"chat","data":{"text":"hi"}})"});
}

// ---------------------------------------------------------------------------------------------
// Gamepads in play

TEST_F(GameControlsTest, PadRunsJumpsAndAttacksWithHeldButtons) {
    start();
    VirtualPad pad;  // plugged in after the stay began
    ASSERT_TRUE(pad.attached());
    frame();
    ASSERT_TRUE(game->controls->pads.any_connected());

    struct Step {
        const char* name;
        std::function<void()> act;
        std::function<void()> undo;
        std::function<void(double x0)> check;
    };
    const std::vector<Step> steps = {
        {"stick left runs left", [&] { pad.axis(SDL_CONTROLLER_AXIS_LEFTX, -30000); },
         [&] { pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0); },
         [&](double x0) {
             EXPECT_LT(player->x, x0);
             EXPECT_EQ(player->direction, "left");
         }},
        {"stick inside the dead zone stays", [&] { pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 6000); },
         [&] { pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0); }, [&](double x0) { EXPECT_EQ(player->x, x0); }},
        {"d-pad right runs right", [&] { pad.press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT); },
         [&] { pad.release(SDL_CONTROLLER_BUTTON_DPAD_RIGHT); },
         [&](double x0) {
             EXPECT_GT(player->x, x0);
             EXPECT_EQ(player->direction, "right");
         }},
        {"A jumps", [&] { pad.press(SDL_CONTROLLER_BUTTON_A); }, [&] { pad.release(SDL_CONTROLLER_BUTTON_A); },
         [&](double) { EXPECT_LT(player->y, 895); }},
        {"X attacks", [&] { pad.press(SDL_CONTROLLER_BUTTON_X); }, [&] { pad.release(SDL_CONTROLLER_BUTTON_X); },
         [&](double) { EXPECT_TRUE(player->attacking); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const double x0 = player->x;
        step.act();
        frames(3);
        step.check(x0);
        step.undo();
        frames(90);  // back on the ground, the attack over
        ASSERT_TRUE(player->on_ground);
    }
}

TEST_F(GameControlsTest, PadButtonsOpenTheWindowsAndAttackTheNearestEnemy) {
    VirtualPad pad;  // plugged in before the stay began
    start();
    PrintedLines printed;
    pad.tap(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    frame();
    EXPECT_EQ(printed.count("[Player] No enemy in range"), 1);

    struct Step {
        SDL_GameControllerButton button;
        bool inventory, status, menu, leaving;
    };
    const Step steps[] = {
        {SDL_CONTROLLER_BUTTON_BACK, false, true, false, false},   // status window
        {SDL_CONTROLLER_BUTTON_BACK, false, false, false, false},
        {SDL_CONTROLLER_BUTTON_Y, true, false, false, false},      // inventory
        {SDL_CONTROLLER_BUTTON_B, false, false, false, false},     // B goes back as Escape does
        {SDL_CONTROLLER_BUTTON_START, false, false, true, false},  // game menu
        {SDL_CONTROLLER_BUTTON_Y, true, false, true, false},       // the inventory over the menu
        {SDL_CONTROLLER_BUTTON_Y, false, false, true, false},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, false, false, true, false},  // "Main Menu"
        {SDL_CONTROLLER_BUTTON_A, false, false, false, true},          // the countdown starts
        {SDL_CONTROLLER_BUTTON_B, false, false, false, false},         // and is cancelled
        {SDL_CONTROLLER_BUTTON_START, false, false, true, false},
        {SDL_CONTROLLER_BUTTON_B, false, false, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(SDL_GameControllerGetStringForButton(step.button));
        pad.tap(step.button);
        frame();
        EXPECT_EQ(game->inventory_window->is_open, step.inventory);
        EXPECT_EQ(game->status_window_open, step.status);
        EXPECT_EQ(game->show_menu, step.menu);
        EXPECT_EQ(game->exiting_to_menu, step.leaving);
    }
}

TEST_F(GameControlsTest, APadPulledOutWhileRunningLeavesNothingHeld) {
    start();
    auto pad = std::make_unique<VirtualPad>();
    pad->axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    pad->press(SDL_CONTROLLER_BUTTON_X);
    frames(3);
    ASSERT_EQ(player->direction, "left");
    pad->remove();
    frame();
    EXPECT_FALSE(game->controls->pads.any_connected());
    const double x = player->x;
    frames(60);
    EXPECT_EQ(player->x, x);
    EXPECT_FALSE(player->attacking);
    const PadSession::Held held = game->controls->pads.held();
    EXPECT_FALSE(held.left || held.right || held.jump || held.attack);
}

// ---------------------------------------------------------------------------------------------
// The pad cursor in the inventory

class InventoryPadTest : public GameControlsTest {
protected:
    void SetUp() override {
        GameControlsTest::SetUp();
        // The inventory's pictures and item icons of the in-game fixture tree.
        const fs::path from = fs::path(VALDRENN_FIXTURES) / "ingame/client/assets";
        fs::copy(from / "images", fs::path(tree.base()) / "client/assets/images",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::copy(from / "items", fs::path(tree.base()) / "client/assets/items",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    static Json item(int id, int slot, const std::string& type) {
        return Json{{"id", id},
                    {"item_id", 900},
                    {"item_type", type},
                    {"slot_position", slot},
                    {"is_equipped", false},
                    {"seed_data", {{"name", type}, {"image_path", "client/assets/items/" + type + ".png"}}}};
    }
    std::vector<Json> sent_since(std::size_t from) {
        std::vector<Json> out;
        const std::vector<std::string> lines = server.settled_lines(client);
        for (std::size_t i = from; i < lines.size(); ++i) {
            Json m = Json::parse(lines[i]);
            if (m.value("action", "") != "update_state") out.push_back(std::move(m));
        }
        return out;
    }
};

TEST_F(InventoryPadTest, ACursorMovesItemsAndXEquips) {
    VirtualPad pad;
    start();
    game->handle_server_message(Json{{"action", "inventory_data"},
                                     {"data", {{"items", Json::array({item(7, 0, "sword"), item(8, 2, "ring")})}}}});
    pad.tap(SDL_CONTROLLER_BUTTON_Y);
    frame();
    ASSERT_TRUE(game->inventory_window->is_open);
    ASSERT_TRUE(game->inventory_window->bg_rect);
    const std::size_t from = server.settled_lines(client).size();

    // A on the first slot picks the sword up; the cursor goes right, A puts it down in slot 1.
    pad.tap(SDL_CONTROLLER_BUTTON_A);
    frame();
    EXPECT_EQ(game->inventory_window->dragging_slot, std::optional<long long>(0));
    pad.tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    frame();
    const SDL_Rect& slot1 = game->inventory_window->slots[1];
    const SDL_Rect& base = *game->inventory_window->bg_rect;
    ASSERT_TRUE(game->pad_cursor->point);
    EXPECT_EQ(game->pad_cursor->point->x, base.x + slot1.x + slot1.w / 2);
    EXPECT_EQ(InventoryWindow::current_pointer().x, game->pad_cursor->point->x);  // the pointer follows
    pad.tap(SDL_CONTROLLER_BUTTON_A);
    frame();
    EXPECT_FALSE(game->inventory_window->dragging_slot);

    // The stick moves the cursor on to the ring in slot 2; X equips it as the right button does.
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    frame();
    pad.tap(SDL_CONTROLLER_BUTTON_X);
    frame();

    const std::vector<Json> sent = sent_since(from);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], Json::parse(R"({"action":"move_item","data":{"inventory_item_id":7,"new_slot_position":1}})"));
    EXPECT_EQ(sent[1]["action"], "equip_item");
    EXPECT_EQ(sent[1]["data"]["inventory_item_id"], 8);
    EXPECT_FALSE(player->attacking);  // X in the inventory is not the attack
}

// A double-click on a potion in the open bag asks a server that offers potions to use it; to a
// server without them no use goes out.
TEST_F(InventoryPadTest, ADoubleClickOnAPotionInTheBagAsksToUseIt) {
    struct Case {
        Json features;
        bool uses;
    };
    for (const Case& c : {Case{Json::array({"potions"}), true}, Case{Json::array(), false}}) {
        SCOPED_TRACE(c.features.dump());
        client.adopt_features(Json{{"action", "enter_game_ok"}, {"features", c.features}});
        start();
        game->handle_server_message(Json{{"action", "inventory_data"},
                                         {"data", {{"items", Json::array({item(7, 0, "sword"), item(9, 3, "potion")})}}}});
        push(key_down(SDLK_i));
        frame();
        ASSERT_TRUE(game->inventory_window->is_open);
        ASSERT_TRUE(game->inventory_window->bg_rect);
        const std::size_t from = server.settled_lines(client).size();
        const SDL_Rect& base = *game->inventory_window->bg_rect;
        const SDL_Rect& slot = game->inventory_window->slots[3];
        SDL_Event down{};
        down.type = SDL_MOUSEBUTTONDOWN;
        down.button.button = SDL_BUTTON_LEFT;
        down.button.state = SDL_PRESSED;
        down.button.x = base.x + slot.x + slot.w / 2;
        down.button.y = base.y + slot.y + slot.h / 2;
        down.button.clicks = 1;
        SDL_Event up = down;
        up.type = SDL_MOUSEBUTTONUP;
        up.button.state = SDL_RELEASED;
        push(down);
        push(up);
        down.button.clicks = 2;
        up.button.clicks = 2;
        push(down);
        push(up);
        frame();
        std::vector<Json> uses;
        for (const Json& m : sent_since(from))
            if (m.value("action", "") == "use_item") uses.push_back(m);
        if (c.uses) {
            ASSERT_EQ(uses.size(), 1u);
            EXPECT_EQ(uses[0], Json::parse(R"({"action":"use_item","data":{"inventory_item_id":9}})"));
        } else {
            EXPECT_TRUE(uses.empty());
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The controls overlay and screenshots

TEST_F(GameControlsTest, F1ShowsTheControlsOverTheWorldAndHidesThem) {
    start();
    frame();
    const SDL_Color before = get_pixel(window.surface(), 400, 300);
    push(key_down(SDLK_F1));
    frame();
    ASSERT_TRUE(game->controls_overlay->visible);
    const SDL_Rect panel = game->controls_overlay->panel_rect();
    EXPECT_GT(panel.w, 200);
    EXPECT_GT(panel.h, 200);
    const SDL_Point centre{400, 300};
    EXPECT_TRUE(SDL_PointInRect(&centre, &panel));
    // The panel is dark and blue-tinted over whatever the world shows.
    const SDL_Color corner = get_pixel(window.surface(), panel.x + 6, panel.y + panel.h - 6);
    EXPECT_LT(corner.r, 90);
    EXPECT_LE(corner.r, corner.b);
    push(key_down(SDLK_F1));
    frame();
    EXPECT_FALSE(game->controls_overlay->visible);
    const SDL_Color after = get_pixel(window.surface(), 400, 300);
    EXPECT_EQ(std::make_tuple(after.r, after.g, after.b), std::make_tuple(before.r, before.g, before.b));
}

TEST_F(GameControlsTest, F12SavesThePngOfTheFrameOnScreen) {
    start();
    frame();
    SDL_Surface* screen = window.surface();
    SurfacePtr shown(SDL_ConvertSurfaceFormat(screen, SDL_PIXELFORMAT_ARGB8888, 0));
    PrintedLines printed;
    push(key_down(SDLK_F12));
    game->_handle_events(window);

    const std::string prefix = "[Screenshot] Saved ";
    std::string path;
    for (const std::string& line : printed.lines)
        if (line.rfind(prefix, 0) == 0) path = line.substr(prefix.size());
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(screenshot_folder()));
    EXPECT_EQ(fs::path(path).extension(), ".png");
    EXPECT_EQ(game->notice.text, "Screenshot saved");

    SurfacePtr png(IMG_Load(path.c_str()));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->w, 800);
    EXPECT_EQ(png->h, 600);
    // Black bars above and below the world, the world's tiles and sky in between.
    const SDL_Point points[] = {{0, 0}, {799, 74}, {400, 300}, {10, 520}, {799, 599}, {123, 456}};
    for (const SDL_Point& p : points) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        const SDL_Color want = get_pixel(shown.get(), p.x, p.y);
        const SDL_Color got = get_pixel(png.get(), p.x, p.y);
        EXPECT_EQ(std::make_tuple(got.r, got.g, got.b), std::make_tuple(want.r, want.g, want.b));
    }
    fs::remove(path);
}

// The pictures folder of the run set to `folder` for as long as this lives.
class PicturesFolder {
public:
    explicit PicturesFolder(const std::string& folder) {
        if (const char* old = std::getenv("XDG_PICTURES_DIR")) old_ = old;
        setenv("XDG_PICTURES_DIR", folder.c_str(), 1);
    }
    ~PicturesFolder() {
        if (old_) setenv("XDG_PICTURES_DIR", old_->c_str(), 1);
        else unsetenv("XDG_PICTURES_DIR");
    }
    PicturesFolder(const PicturesFolder&) = delete;
    PicturesFolder& operator=(const PicturesFolder&) = delete;

private:
    std::optional<std::string> old_;
};

// The paths of the "[Screenshot] Saved" lines.
std::vector<std::string> saved_paths(const PrintedLines& printed) {
    const std::string prefix = "[Screenshot] Saved ";
    std::vector<std::string> out;
    for (const std::string& line : printed.lines)
        if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(prefix.size()));
    return out;
}

// Where frames go through a renderer (as on machines with a GPU), the world is scaled on the GPU
// and never reaches the window's surface: F12 still saves the frame the player sees, the same
// picture the framebuffer path shows.
TEST_F(GameControlsTest, F12OnTheRendererPathSavesTheFrameOnScreen) {
    PicturesFolder pictures(tree.base() + "/pictures");
    start();
    frame();
    SurfacePtr framebuffer_frame(SDL_ConvertSurfaceFormat(window.surface(), SDL_PIXELFORMAT_ARGB8888, 0));
    ASSERT_EQ(window.path(), Window::Path::framebuffer);

    const std::string old_path = config().PRESENT_PATH;
    config().PRESENT_PATH = "renderer";
    Window gpu_window{800, 600, false, "test"};
    config().PRESENT_PATH = old_path;
    ASSERT_EQ(gpu_window.path(), Window::Path::renderer);
    game->_setup_loop_variables(gpu_window.surface());
    game->_handle_events(gpu_window);
    game->_draw_all(gpu_window);
    PrintedLines printed;
    push(key_down(SDLK_F12));
    game->_handle_events(gpu_window);
    const std::vector<std::string> paths = saved_paths(printed);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(fs::path(paths[0]).parent_path(), fs::path(tree.base() + "/pictures/Valdrenn"));
    SurfacePtr png(IMG_Load(paths[0].c_str()));
    ASSERT_TRUE(png);
    ASSERT_EQ(png->w, 800);
    ASSERT_EQ(png->h, 600);
    // Black bars, the sky and the ground's tiles, away from the player in the middle.
    const SDL_Point points[] = {{0, 0}, {799, 74}, {10, 520}, {123, 456}, {700, 500}, {799, 599}};
    int not_black = 0;
    for (const SDL_Point& p : points) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        const SDL_Color want = get_pixel(framebuffer_frame.get(), p.x, p.y);
        const SDL_Color got = get_pixel(png.get(), p.x, p.y);
        EXPECT_EQ(std::make_tuple(got.r, got.g, got.b), std::make_tuple(want.r, want.g, want.b));
        not_black += got.r + got.g + got.b > 0;
    }
    EXPECT_GE(not_black, 3) << "the world is in the picture";
}

// Two shots in the same second get two files; a folder that cannot be made says so on screen.
TEST_F(GameControlsTest, F12TwiceSavesTwoFilesAndAFailedSaveSaysSo) {
    {
        PicturesFolder pictures(tree.base() + "/pictures");
        start();
        frame();
        PrintedLines printed;
        push(key_down(SDLK_F12));
        push(key_down(SDLK_F12));
        game->_handle_events(window);
        const std::vector<std::string> paths = saved_paths(printed);
        ASSERT_EQ(paths.size(), 2u);
        EXPECT_NE(paths[0], paths[1]);
        for (const std::string& path : paths) EXPECT_TRUE(fs::is_regular_file(path)) << path;
        EXPECT_EQ(game->notice.text, "Screenshot saved");
    }
    // The pictures folder is a file: no folder can be made in it.
    tree.write_file("pictures_file", "not a folder");
    PicturesFolder pictures(tree.base() + "/pictures_file/deeper");
    start();
    frame();
    PrintedLines printed;
    push(key_down(SDLK_F12));
    game->_handle_events(window);
    EXPECT_TRUE(saved_paths(printed).empty());
    EXPECT_TRUE(game->notice.visible());
    EXPECT_EQ(game->notice.text, "Screenshot failed");
}

}  // namespace
}  // namespace vd
