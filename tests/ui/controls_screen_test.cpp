// The Controls screen: rebinding with keys, refused keys, reset, the file it writes (only on a
// change), the way there from the settings screen, and pads on the menu screens.
#include "audio/audio_manager.h"
#include "core/user_paths.h"
#include "gfx/raster.h"
#include "network/game_client.h"
#include "support/virtual_pad.h"
#include "ui/character_creation.h"
#include "ui/character_selection.h"
#include "ui/controls_screen.h"
#include "ui/keyboard_hint.h"
#include "ui/login.h"
#include "ui/menu.h"
#include "ui/settings_menu.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace vd {
namespace {
using namespace vd::test;
namespace fs = std::filesystem;

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The row of an action on the Controls screen.
int row_of(InputAction action) { return static_cast<int>(action); }

void push_down(int times) {
    for (int i = 0; i < times; ++i) push_key(SDLK_DOWN);
}

class ControlsTest : public UiTest {};

TEST_F(ControlsTest, ChosenActionTakesTheNextKeyAndTheFileIsWritten) {
    ControlsScreen screen(window(), key_bindings_path());
    StepScript steps;
    steps.then("Controls", [] {
             push_down(row_of(InputAction::jump));
             push_key(SDLK_RETURN);
         })
        .then("Controls", [&] { return screen.waiting == InputAction::jump; }, [] { push_key(SDLK_j); })
        .then("Controls", [&] { return !screen.waiting; }, [] { push_key(SDLK_ESCAPE); });
    screen.set_frame_hook(steps.hook());
    screen.run();
    ASSERT_TRUE(steps.finished());
    EXPECT_EQ(screen.message, "Jump: J");
    EXPECT_NE(file_text(key_bindings_path()).find("\njump = J\n"), std::string::npos);
    EXPECT_EQ(lines_.count("Key bindings saved: " + key_bindings_path()), 1u);
    EXPECT_EQ(KeyBindings::load(key_bindings_path()).keys_text(InputAction::jump), "J");
}

TEST_F(ControlsTest, AKeyInUseIsRefusedNamingItsActionAndEscapeKeepsTheOldKey) {
    ControlsScreen screen(window(), key_bindings_path());
    const int loot = row_of(InputAction::loot);
    screen.draw();
    screen.selected = loot;
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_RETURN;
    ASSERT_TRUE(screen.handle_event(e));
    ASSERT_EQ(screen.waiting, InputAction::loot);
    e.key.keysym.sym = SDLK_i;
    ASSERT_TRUE(screen.handle_event(e));
    EXPECT_EQ(screen.message, "I is already used by Inventory");
    EXPECT_EQ(screen.waiting, InputAction::loot);  // still waiting for a free key
    e.key.keysym.sym = SDLK_ESCAPE;
    ASSERT_TRUE(screen.handle_event(e));  // Escape while waiting cancels, it does not leave
    EXPECT_FALSE(screen.waiting);
    EXPECT_EQ(screen.message, "Loot keeps Z");
    EXPECT_EQ(screen.bindings().keys_text(InputAction::loot), "Z");
    // Nothing changed: no file.
    EXPECT_FALSE(fs::exists(key_bindings_path()));
    EXPECT_FALSE(screen.handle_event(e));  // a second Escape leaves
}

TEST_F(ControlsTest, ResetBringsTheDefaultsBackAndWritesThem) {
    {
        std::ofstream(key_bindings_path()) << "jump = J\nloot = L\n";
    }
    ControlsScreen screen(window(), key_bindings_path());
    ASSERT_EQ(screen.bindings().keys_text(InputAction::jump), "J");
    StepScript steps;
    steps.then("Controls", [] {
             push_key(SDLK_UP);  // from the top the focus wraps to "Back", then "Reset to defaults"
             push_key(SDLK_UP);
             push_key(SDLK_RETURN);
         })
        .then("Controls", [&] { return screen.bindings().is_default(); },
              [] {
                  push_key(SDLK_RETURN);  // a second reset changes nothing
                  push_key(SDLK_DOWN);
                  push_key(SDLK_RETURN);  // "Back" leaves
              });
    screen.set_frame_hook(steps.hook());
    screen.run();
    ASSERT_TRUE(steps.finished());
    EXPECT_EQ(screen.message, "The keys are the defaults already");
    EXPECT_TRUE(KeyBindings::load(key_bindings_path()).is_default());
    EXPECT_EQ(lines_.count("Key bindings saved: " + key_bindings_path()), 1u);
}

TEST_F(ControlsTest, ClickingARowChoosesItAndClickingBackLeaves) {
    ControlsScreen screen(window(), key_bindings_path());
    StepScript steps;
    steps.then("Controls", [&] { return !screen.row_rects.empty(); },
               [&] {
                   const SDL_Rect r = screen.row_rects[static_cast<std::size_t>(row_of(InputAction::potion))];
                   push_click(r.x + 5, r.y + r.h / 2);
               })
        .then("Controls", [&] { return screen.waiting == InputAction::potion; }, [] { push_key(SDLK_q); })
        .then("Controls", [&] { return !screen.waiting; },
              [&] {
                  const SDL_Rect r = screen.row_rects.back();
                  push_click(r.x + 5, r.y + r.h / 2);
              });
    screen.set_frame_hook(steps.hook());
    screen.run();
    ASSERT_TRUE(steps.finished());
    EXPECT_EQ(KeyBindings::load(key_bindings_path()).keys_text(InputAction::potion), "Q");
}

TEST_F(ControlsTest, SettingsOpenTheControlsWithTabOrAClickAndStayAsTheyWere) {
    AudioManager audio;
    SettingsMenu settings(window(), audio);
    StepScript steps;
    steps.then("SettingsMenu", [] {
             push_key(SDLK_DOWN);
             push_key(SDLK_TAB);
         })
        .then("Controls", [] { push_key(SDLK_ESCAPE); })
        .then("SettingsMenu",
              [&] {
                  // The settings keep their place; the link waits in the bottom-right corner.
                  EXPECT_EQ(settings.selected_index, 1);
                  SDL_Surface* screen = window().surface();
                  push_click(screen->w - 30, screen->h - 20);
              })
        .then("Controls", [] { push_key(SDLK_ESCAPE); })
        .then("SettingsMenu", [] { push_key(SDLK_ESCAPE); });
    settings.set_frame_hook(steps.hook());
    EXPECT_EQ(settings.run(), "return");
    EXPECT_TRUE(steps.finished());
    EXPECT_FALSE(fs::exists(key_bindings_path()));  // looked at, nothing changed
}

// ---------------------------------------------------------------------------------------------
// Pads on the menu screens

class PadMenus : public UiTest {
protected:
    VirtualPad pad;
};

TEST_F(PadMenus, TitleMenuFollowsTheDpadAndTheStickOncePerPush) {
    ASSERT_TRUE(pad.attached());
    AudioManager audio;
    Menu menu(window(), audio);
    StepScript steps;
    steps.then("Menu", [&] {
             // Four stick events past the centre are one push: Start -> Settings.
             pad.axis(SDL_CONTROLLER_AXIS_LEFTY, 25000);
             pad.axis(SDL_CONTROLLER_AXIS_LEFTY, 32000);
             pad.axis(SDL_CONTROLLER_AXIS_LEFTY, 15000);
             pad.axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
         })
        .then("Menu", [&] { return menu.selected == 1; },
              [&] {
                  pad.tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
                  pad.tap(SDL_CONTROLLER_BUTTON_DPAD_UP);
                  pad.tap(SDL_CONTROLLER_BUTTON_A);
              });
    menu.set_frame_hook(steps.hook());
    EXPECT_EQ(menu.run(), "settings");
    EXPECT_TRUE(steps.finished());
}

TEST_F(PadMenus, SettingsMoveChangeAndLeaveWithThePad) {
    AudioManager audio;
    SettingsMenu settings(window(), audio);
    StepScript steps;
    steps.then("SettingsMenu", [&] {
             pad.tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);   // Resolution
             pad.tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);  // the next size
         })
        .then("SettingsMenu", [&] { return settings.current_resolution_index == 1; },
              [&] { pad.tap(SDL_CONTROLLER_BUTTON_Y); })  // Y opens the Controls screen
        .then("Controls", [&] {
            pad.tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
            pad.tap(SDL_CONTROLLER_BUTTON_A);  // run right waits for a key
        })
        .then("Controls", [&] { pad.tap(SDL_CONTROLLER_BUTTON_A); })  // a pad button is no key
        .then("Controls", [&] { pad.tap(SDL_CONTROLLER_BUTTON_B); })  // B cancels the wait
        .then("Controls", [&] { pad.tap(SDL_CONTROLLER_BUTTON_B); })  // and B leaves
        .then("SettingsMenu", [&] { pad.tap(SDL_CONTROLLER_BUTTON_B); });
    settings.set_frame_hook(steps.hook());
    EXPECT_EQ(settings.run(), "return");
    EXPECT_TRUE(steps.finished());
    EXPECT_EQ(settings.selected_index, 1);
    EXPECT_EQ(settings.current_resolution_index, 1);
    EXPECT_FALSE(fs::exists(key_bindings_path()));
}

TEST_F(PadMenus, CharacterSelectionWalksTheFocusOrderAndActivates) {
    LoopbackServer server;
    GameClient client("127.0.0.1", server.port());
    client.connect();
    std::vector<Json> characters{character(11, "Aria")};
    CharacterSelection screen(window(), characters, client);
    StepScript steps;
    steps.then("CharacterSelection", [&] {
             pad.tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
             pad.tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
             pad.tap(SDL_CONTROLLER_BUTTON_DPAD_UP);
         })
        .then("CharacterSelection", [&] { return screen.active_field() == "slot1"; },
              [&] {
                  // Up from the first slot wraps to "return_btn"; A activates it.
                  pad.tap(SDL_CONTROLLER_BUTTON_DPAD_UP);
                  pad.tap(SDL_CONTROLLER_BUTTON_DPAD_UP);
                  pad.tap(SDL_CONTROLLER_BUTTON_A);
              });
    screen.set_frame_hook(steps.hook());
    EXPECT_EQ(screen.run().word, "menu");
    EXPECT_TRUE(steps.finished());
}

TEST_F(PadMenus, TheDeleteQuestionIsAnsweredWithBForNoAndAForYes) {
    LoopbackServer server(answer([](const Json& m) -> std::vector<Json> {
        const std::string action = string_or(m, "action", "");
        if (action == "login") return {{{"action", "character_list"}, {"characters", Json::array()}, {"user", {{"id", 1}}}}};
        if (action == "delete_character") return {{{"action", "delete_character_ok"}}};
        return {};
    }));
    GameClient client("127.0.0.1", server.port());
    client.connect();
    ASSERT_TRUE(client.login("hero01", "sesame99"));
    std::vector<Json> characters{character(11, "Aria")};
    CharacterSelection screen(window(), characters, client);
    FrameScript script;
    // The first slot is chosen with A; Delete asks; B keeps the character, A deletes it.
    script.on("CharacterSelection", 0, [&] {
        pad.tap(SDL_CONTROLLER_BUTTON_A);
        push_key(SDLK_DELETE);
    });
    script.on("CharacterSelection.confirm", 0, [&] {
        pad.tap(SDL_CONTROLLER_BUTTON_X);  // other buttons keep the question open
        pad.tap(SDL_CONTROLLER_BUTTON_B);
    });
    script.on("CharacterSelection", 1, [&] { push_key(SDLK_DELETE); });
    script.on("CharacterSelection.confirm", 1, [&] { pad.tap(SDL_CONTROLLER_BUTTON_A); });
    // The deletion is waited for while frames go on: the screen is left once it is done.
    int frames = 0;
    screen.set_frame_hook([&, inner = script.hook()](std::string_view name) {
        inner(name);
        if (name == "CharacterSelection" && (characters.empty() || ++frames > 3000)) push_quit();
    });
    EXPECT_TRUE(screen.run().empty());
    EXPECT_EQ(script.frames("CharacterSelection.confirm"), 2);
    EXPECT_EQ(received(server, "delete_character").size(), 1u);
}

TEST_F(PadMenus, CharacterCreationStepsThroughGenderAndFacing) {
    LoopbackServer server(answer([](const Json& m) -> std::vector<Json> {
        if (string_or(m, "action", "") == "check_name") return {{{"action", "name_valid"}, {"ok", true}}};
        return {};
    }));
    GameClient client("127.0.0.1", server.port());
    client.connect();
    CharacterCreation screen(window(), client);
    StepScript steps;
    steps.then("CharacterCreation", [&] {
             push_text("Kai");  // the name still needs a keyboard
             pad.tap(SDL_CONTROLLER_BUTTON_A);
         })
        .then("CharacterCreation", [&] { return screen.state() == "gender"; },
              [&] {
                  pad.tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
                  pad.tap(SDL_CONTROLLER_BUTTON_A);
              })
        .then("CharacterCreation", [&] { return screen.state() == "hair"; },
              [&] {
                  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
                  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
                  pad.tap(SDL_CONTROLLER_BUTTON_B);  // back to gender
              })
        .then("CharacterCreation", [&] { return screen.state() == "gender"; }, [] { push_quit(); });
    screen.set_frame_hook(steps.hook());
    EXPECT_EQ(screen.run(), std::nullopt);
    EXPECT_TRUE(steps.finished());
    EXPECT_EQ(screen.gender_index(), 1u);
    EXPECT_EQ(screen.facing_direction(), "left");
}

// Whether the hint's colour shows anywhere in the bottom eighth of the window.
bool shows_keyboard_hint(SDL_Surface* screen) {
    for (int y = screen->h * 7 / 8; y < screen->h; ++y)
        for (int x = 0; x < screen->w; ++x) {
            const SDL_Color c = get_pixel(screen, x, y);
            if (c.r == KeyboardHint::COLOR.r && c.g == KeyboardHint::COLOR.g && c.b == KeyboardHint::COLOR.b) return true;
        }
    return false;
}

TEST_F(PadMenus, LoginMovesWithThePadAndSaysTypingNeedsAKeyboardUntilOneIsUsed) {
    GameClient offline("127.0.0.1", 1);
    Login login(window(), offline);
    bool hint_before_pad = true, hint_with_pad = false, hint_after_typing = true;
    StepScript steps;
    steps.then("Login", [&] {
             hint_before_pad = shows_keyboard_hint(window().surface());
             pad.tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
         })
        .then("Login", [&] { return login.active_field() == "password"; },
              [&] {
                  hint_with_pad = shows_keyboard_hint(window().surface());
                  push_text("x");
              })
        .then("Login", [&] { return login.password_length() == 1; },
              [&] {
                  hint_after_typing = shows_keyboard_hint(window().surface());
                  pad.tap(SDL_CONTROLLER_BUTTON_B);  // B leaves as Escape does
              });
    login.set_frame_hook(steps.hook());
    EXPECT_TRUE(login.run().empty());
    EXPECT_TRUE(steps.finished());
    EXPECT_FALSE(hint_before_pad);
    EXPECT_TRUE(hint_with_pad);
    EXPECT_FALSE(hint_after_typing);
}

}  // namespace
}  // namespace vd
