// The settings screen: choices, volume keys and bars, Apply and the saved file.
#include "app/command_line.h"
#include "audio/audio_manager.h"
#include "ui/settings_menu.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <fstream>
#include <sstream>

namespace vd {
namespace {
using namespace vd::test;

std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class SettingsScreen : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        std::ofstream(base() / "client/data/config") << "# settings\n"
                                                        "SCREEN_WIDTH = 640\n"
                                                        "SCREEN_HEIGHT = 480\n"
                                                        "SCREEN_MODE = \"Window\"\n"
                                                        "FPS = 60\n"
                                                        "Music_Volume = 0.67\n";
    }
    // Runs one pass of events: the given keys, then Escape.
    void keys(SettingsMenu& menu, std::initializer_list<SDL_Keycode> list) {
        for (SDL_Keycode k : list) push_key(k);
        push_key(SDLK_ESCAPE);
        EXPECT_EQ(menu.run(), "return");
    }
    AudioManager audio_;
};

TEST_F(SettingsScreen, UnlistedSizeShowsTheFirstResolutionAndApplySwitchesToIt) {
    config().SCREEN_WIDTH = 1366;
    config().SCREEN_HEIGHT = 768;
    config().SCREEN_MODE = "Borderless";
    SettingsMenu menu(window(), audio_);
    EXPECT_EQ(menu.resolution_text(), "800x600");
    EXPECT_EQ(menu.current_screen_mode_index, 0);
    menu.apply_changes();
    EXPECT_EQ(window().width(), 800);
    EXPECT_EQ(window().height(), 600);
    EXPECT_EQ(config().SCREEN_WIDTH, 800);
    EXPECT_EQ(config().SCREEN_MODE, "Window");
    EXPECT_EQ(lines_.count("Applied new resolution: 800 x 600"), 1u);
    EXPECT_EQ(lines_.count("Configuration saved: 800x600"), 1u);
    EXPECT_EQ(std::string(SDL_getenv("SDL_VIDEO_CENTERED")), "1");
    EXPECT_EQ(read_file(base() / "client/data/config"),
              "# settings\nSCREEN_WIDTH = 800\nSCREEN_HEIGHT = 600\nSCREEN_MODE = \"Window\"\nFPS = 60\n"
              "Music_Volume = 0.67\n");
}

TEST_F(SettingsScreen, StartsFromTheConfiguredValues) {
    config().SCREEN_WIDTH = 1280;
    config().SCREEN_HEIGHT = 720;
    config().SCREEN_MODE = "Full Screen";
    config().Music_Volume = 0.57;
    config().Sound_Volume = 0.125;
    SettingsMenu menu(window(), audio_);
    EXPECT_EQ(menu.resolution_text(), "1280x720");
    EXPECT_EQ(menu.current_screen_mode_index, 1);
    EXPECT_EQ(menu.music_volume, 57);
    EXPECT_EQ(menu.sound_volume, 13);  // rounded to the nearest whole percent
    EXPECT_EQ(menu.selected_index, 0);
}

TEST_F(SettingsScreen, ArrowKeysWrapAndVolumesStepByFiveWithinBounds) {
    config().Music_Volume = 0.0;
    config().Sound_Volume = 1.0;
    SettingsMenu menu(window(), audio_);
    keys(menu, {SDLK_LEFT});  // Screen Mode, wrapping back to "Full Screen"
    EXPECT_EQ(menu.current_screen_mode_index, 1);
    keys(menu, {SDLK_DOWN, SDLK_LEFT});  // Resolution: previous of 800x600 wraps to 2560x1440
    EXPECT_EQ(menu.resolution_text(), "2560x1440");
    keys(menu, {SDLK_DOWN, SDLK_LEFT});  // Music at 0 stays 0
    EXPECT_EQ(menu.music_volume, 0);
    keys(menu, {SDLK_RIGHT, SDLK_RIGHT});
    EXPECT_EQ(menu.music_volume, 10);
    EXPECT_EQ(Mix_VolumeMusic(-1), 13);  // heard at once: 10 percent of 128, rounded
    keys(menu, {SDLK_DOWN, SDLK_RIGHT});  // Sound at 100 stays 100
    EXPECT_EQ(menu.sound_volume, 100);
    keys(menu, {SDLK_LEFT});
    EXPECT_EQ(menu.sound_volume, 95);
    keys(menu, {SDLK_UP, SDLK_UP, SDLK_UP, SDLK_UP});  // from "Sound" up, wrapping to "Apply Changes"
    EXPECT_EQ(menu.selected_index, 6);
    // Nothing reached the configuration or the window without Apply.
    EXPECT_EQ(config().Music_Volume, 0.0);
    EXPECT_EQ(config().SCREEN_MODE, "Window");
    EXPECT_EQ(window().width(), 640);
}

TEST_F(SettingsScreen, BarLastPixelGives99AndDraggingPastTheEndGives100) {
    SettingsMenu menu(window(), audio_);
    EXPECT_FALSE(menu.music_bar_rect);
    menu.draw();
    ASSERT_TRUE(menu.music_bar_rect && menu.sound_bar_rect);
    const SDL_Rect bar = *menu.music_bar_rect;
    EXPECT_EQ(bar.w, 128);  // 20 percent of 640
    EXPECT_EQ(bar.h, 18);
    EXPECT_EQ(bar.x, 332);
    EXPECT_EQ(SettingsMenu::volume_from_pointer(bar.x + bar.w - 1, bar), 99);
    EXPECT_EQ(SettingsMenu::volume_from_pointer(bar.x, bar), 0);
    EXPECT_EQ(SettingsMenu::volume_from_pointer(bar.x - 40, bar), 0);
    EXPECT_EQ(SettingsMenu::volume_from_pointer(bar.x + 73, bar), 57);

    push_click(bar.x + bar.w - 1, bar.y + 2);
    push_key(SDLK_ESCAPE);
    menu.run();
    EXPECT_EQ(menu.music_volume, 99);
    EXPECT_TRUE(menu.dragging_music);
    push_motion(bar.x + bar.w + 60, bar.y + 200);  // the drag goes on outside the bar
    push_key(SDLK_ESCAPE);
    menu.run();
    EXPECT_EQ(menu.music_volume, 100);
    push_release(bar.x, bar.y);
    push_motion(bar.x, bar.y);
    push_key(SDLK_ESCAPE);
    menu.run();
    EXPECT_FALSE(menu.dragging_music);
    EXPECT_EQ(menu.music_volume, 100);
    // The sound bar sits one line lower and drags on its own.
    const SDL_Rect sound = *menu.sound_bar_rect;
    EXPECT_GT(sound.y, bar.y);
    push_click(sound.x + 10, sound.y + 1, SDL_BUTTON_RIGHT);
    push_key(SDLK_ESCAPE);
    menu.run();
    EXPECT_EQ(menu.sound_volume, 7);
    EXPECT_EQ(menu.music_volume, 100);
}

TEST_F(SettingsScreen, ClicksOnTheLinesChooseAndApplyAndReturnLeaves) {
    SettingsMenu menu(window(), audio_);
    menu.draw();
    auto line = [&](const std::string& option) {
        for (const auto& [name, rect] : menu.option_rects)
            if (name == option) return rect;
        ADD_FAILURE() << option;
        return SDL_Rect{};
    };
    const SDL_Rect res = line("Resolution");
    push_click(res.x + 2, res.y + 2);  // left: next
    push_click(res.x + 2, res.y + 2);
    push_click(res.x + 2, res.y + 2, SDL_BUTTON_RIGHT);  // right: previous
    const SDL_Rect mode = line("Screen Mode");
    push_click(mode.x + 2, mode.y + 2, SDL_BUTTON_RIGHT);  // only the left button changes the mode
    push_key(SDLK_ESCAPE);
    menu.run();
    EXPECT_EQ(menu.resolution_text(), "1024x768");
    EXPECT_EQ(menu.current_screen_mode_index, 0);
    EXPECT_EQ(menu.selected_index, 0);
    // "Apply Changes" sits 30 pixels further down than the spacing alone would put it: lines are 50
    // pixels apart at 480 pixels high (7 percent, 33, is less than the 50 at least).
    const SDL_Rect apply = line("Apply Changes");
    const SDL_Rect back = line("Return to Title");
    EXPECT_EQ((apply.y + apply.h / 2) - (back.y + back.h / 2), 80);
    push_click(apply.x + 2, apply.y + 2, SDL_BUTTON_MIDDLE);
    push_key(SDLK_ESCAPE);
    menu.run();
    EXPECT_EQ(window().width(), 1024);
    EXPECT_EQ(config().SCREEN_HEIGHT, 768);
    // Lines are laid out for the new size from now on; "Return to Title" leaves.
    menu.draw();
    const SDL_Rect leave = line("Return to Title");
    push_click(leave.x + 2, leave.y + 2);
    EXPECT_EQ(menu.run(), "return");
    push_quit();
    EXPECT_EQ(menu.run(), "return");
}

TEST_F(SettingsScreen, AppliedVolumeIsSavedAndShownNextVisit) {
    {
        SettingsMenu menu(window(), audio_);
        menu.music_volume = 50;
        keys(menu, {SDLK_DOWN, SDLK_DOWN, SDLK_RIGHT, SDLK_RIGHT});  // 60
        menu.music_volume = 57;
        keys(menu, {SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN});  // Apply Changes
    }
    EXPECT_EQ(config().Music_Volume, 0.57);
    const std::string text = read_file(base() / "client/data/config");
    EXPECT_NE(text.find("Music_Volume = 0.57\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Sound_Volume"), std::string::npos);  // no line for it: none added
    SettingsMenu next(window(), audio_);
    EXPECT_EQ(next.music_volume, 57);
}

// "Own Name" shows or hides the player's name over its head: either arrow or a left click turns it,
// Apply sets it for the game and writes it (a line is added to a file that has none), and the next
// visit shows it; leaving without Apply changes nothing.
TEST_F(SettingsScreen, TheOwnNameSettingTurnsByKeyOrClickAndHoldsAfterApply) {
    config().SHOW_OWN_NAME = 0;
    {
        SettingsMenu menu(window(), audio_);
        EXPECT_EQ(menu.own_name_index, 0);
        keys(menu, {SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_LEFT});  // "Own Name": Shown
        EXPECT_EQ(menu.options[static_cast<std::size_t>(menu.selected_index)], "Own Name");
        EXPECT_EQ(menu.own_name_index, 1);
        EXPECT_EQ(config().SHOW_OWN_NAME, 0);  // not before Apply
        EXPECT_EQ(read_file(base() / "client/data/config").find("SHOW_OWN_NAME"), std::string::npos);
        keys(menu, {SDLK_DOWN, SDLK_DOWN, SDLK_RETURN});  // Apply Changes
    }
    EXPECT_EQ(config().SHOW_OWN_NAME, 1);
    EXPECT_NE(read_file(base() / "client/data/config").find("\nSHOW_OWN_NAME = 1\n"), std::string::npos);
    SettingsMenu next(window(), audio_);
    EXPECT_EQ(next.own_name_index, 1);
    next.draw();
    SDL_Rect own{};
    for (const auto& [name, rect] : next.option_rects)
        if (name == "Own Name") own = rect;
    ASSERT_GT(own.w, 0);
    push_click(own.x + 2, own.y + 2);  // Hidden
    push_key(SDLK_ESCAPE);
    next.run();
    EXPECT_EQ(next.own_name_index, 0);
    EXPECT_EQ(config().SHOW_OWN_NAME, 1);  // left without Apply
    next.apply_changes();
    EXPECT_EQ(config().SHOW_OWN_NAME, 0);
    const std::string text = read_file(base() / "client/data/config");
    EXPECT_NE(text.find("\nSHOW_OWN_NAME = 0\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("SHOW_OWN_NAME = 1"), std::string::npos) << text;
}

TEST_F(SettingsScreen, FullScreenApplyKeepsTheChosenSize) {
    SettingsMenu menu(window(), audio_);
    menu.current_screen_mode_index = 1;
    menu.current_resolution_index = 0;
    menu.apply_changes();
    EXPECT_EQ(config().SCREEN_MODE, "Full Screen");
    EXPECT_EQ(config().SCREEN_WIDTH, 800);
    ASSERT_TRUE(window().get());
    EXPECT_TRUE(SDL_GetWindowFlags(window().get()) & SDL_WINDOW_FULLSCREEN);
    EXPECT_NE(read_file(base() / "client/data/config").find("SCREEN_MODE = \"Full Screen\"\n"), std::string::npos);
}

TEST_F(SettingsScreen, SaveWithoutAFileReportsAndKeepsTheValues) {
    std::filesystem::remove(base() / "client/data/config");
    SettingsMenu menu(window(), audio_);
    menu.music_volume = 20;
    menu.apply_changes();
    EXPECT_EQ(lines_.count_prefix("Error saving config: "), 1u);
    EXPECT_EQ(config().Music_Volume, 0.2);
}

// --windowed and --fullscreen hold for the run they were given to: Apply writes what the player
// changed on the screen, and the file keeps its own screen mode until the player picks one there.
TEST_F(SettingsScreen, AScreenModeOfTheCommandLineStaysOutOfTheFileUntilThePlayerPicksOne) {
    struct Case {
        const char* name;
        const char* option;     // the command line
        const char* file_mode;  // SCREEN_MODE of the file before the run
        std::vector<SDL_Keycode> keys;  // from "Screen Mode"; Escape follows
        const char* file_after;
        bool full_screen;  // the window after the last Apply
    };
    const Case cases[] = {
        {"a new resolution", "--windowed", "Full Screen", {SDLK_DOWN, SDLK_RIGHT, SDLK_UP, SDLK_UP, SDLK_RETURN},
         "SCREEN_WIDTH = 1280\nSCREEN_HEIGHT = 720\nSCREEN_MODE = \"Full Screen\"\nMusic_Volume = 0.67\n", false},
        {"music five lower", "--fullscreen", "Window",
         {SDLK_DOWN, SDLK_DOWN, SDLK_LEFT, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN},
         "SCREEN_WIDTH = 1024\nSCREEN_HEIGHT = 768\nSCREEN_MODE = \"Window\"\nMusic_Volume = 0.62\n", true},
        {"nothing changed", "--windowed", "Full Screen", {SDLK_UP, SDLK_RETURN},
         "SCREEN_WIDTH = 1024\nSCREEN_HEIGHT = 768\nSCREEN_MODE = \"Full Screen\"\nMusic_Volume = 0.67\n", false},
        // Full screen applied, then the window again: the last choice is the one kept.
        {"a mode picked twice", "--windowed", "Full Screen",
         {SDLK_RIGHT, SDLK_UP, SDLK_RETURN, SDLK_DOWN, SDLK_RIGHT, SDLK_UP, SDLK_RETURN},
         "SCREEN_WIDTH = 1024\nSCREEN_HEIGHT = 768\nSCREEN_MODE = \"Window\"\nMusic_Volume = 0.67\n", false},
        {"a mode picked", "--fullscreen", "Window", {SDLK_RIGHT, SDLK_UP, SDLK_RETURN},
         "SCREEN_WIDTH = 1024\nSCREEN_HEIGHT = 768\nSCREEN_MODE = \"Window\"\nMusic_Volume = 0.67\n", false},
    };
    const std::filesystem::path file = base() / "client/data/config";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(file) << "SCREEN_WIDTH = 1024\nSCREEN_HEIGHT = 768\nSCREEN_MODE = \"" << c.file_mode
                            << "\"\nMusic_Volume = 0.67\n";
        // Start-up: the file, then the command line over it, and the window opened in that mode.
        load_config();
        const char* argv[] = {"valdrenn", c.option};
        const ClientCommandLine command_line = parse_client_command_line(2, argv);
        ASSERT_TRUE(command_line.options);
        apply_client_options(*command_line.options);
        config().FPS = 500;
        window().set_mode(config().SCREEN_WIDTH, config().SCREEN_HEIGHT, config().full_screen());

        SettingsMenu menu(window(), audio_);
        for (SDL_Keycode k : c.keys) push_key(k);
        push_key(SDLK_ESCAPE);
        EXPECT_EQ(menu.run(), "return");
        EXPECT_EQ(read_file(file), c.file_after);
        ASSERT_TRUE(window().get());
        EXPECT_EQ((SDL_GetWindowFlags(window().get()) & SDL_WINDOW_FULLSCREEN) != 0, c.full_screen);
    }
}

}  // namespace
}  // namespace vd
