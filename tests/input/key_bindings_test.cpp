// Key bindings: the default keys, the bindings file (load, save, bad lines, shared keys), rebinding
// and reset; where the client's own files go.
#include "core/user_paths.h"
#include "input/key_bindings.h"
#include "support/loopback_server.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vd {
namespace {

namespace fs = std::filesystem;
using test::LineCapture;

// Builds a key event with the scancode derived from the keycode, so a test that reads either field
// sees the same key.
SDL_Keysym keysym(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
    SDL_Keysym k{};
    k.sym = key;
    k.scancode = SDL_GetScancodeFromKey(key);
    k.mod = mod;
    return k;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Scratch folder under the system temp folder, unique per process and per instance through the pid
// and a counting serial. The folder and everything in it are removed when the object goes out of
// scope.
class TempFolder {
public:
    TempFolder() {
        static int serial = 0;
        path_ = fs::temp_directory_path() /
                ("valdrenn_bindings_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
        fs::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        // The error_code overload does not throw, so a failed removal cannot escape the
        // destructor.
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Ctrl alone leaves F12 on screenshot, while Ctrl+Shift from either side, even with Alt added,
// reaches debug_view. Space, A and left Ctrl belong to held actions (see the next test), so
// pressing them yields no press action.
TEST(KeyBindingsDefaults, PressesStartTheActionsOfTodaysKeys) {
    const KeyBindings bindings;
    struct Case {
        SDL_Keycode key;
        Uint16 mod;
        std::optional<InputAction> action;
    };
    const Case cases[] = {
        {SDLK_z, KMOD_NONE, InputAction::loot},
        {SDLK_z, KMOD_LCTRL, InputAction::loot},  // a held modifier does not hide a key
        {SDLK_o, KMOD_NONE, InputAction::status},
        {SDLK_ESCAPE, KMOD_NONE, InputAction::game_menu},
        {SDLK_x, KMOD_NONE, InputAction::attack_nearest},
        {SDLK_i, KMOD_NONE, InputAction::inventory},
        {SDLK_RETURN, KMOD_NONE, InputAction::chat},
        {SDLK_h, KMOD_NONE, InputAction::potion},
        {SDLK_F1, KMOD_NONE, InputAction::controls_overlay},
        {SDLK_F12, KMOD_NONE, InputAction::screenshot},
        {SDLK_F12, KMOD_LCTRL, InputAction::screenshot},
        {SDLK_F12, KMOD_LCTRL | KMOD_LSHIFT, InputAction::debug_view},
        {SDLK_F12, KMOD_RCTRL | KMOD_RSHIFT | KMOD_ALT, InputAction::debug_view},
        // held keys are not presses
        {SDLK_SPACE, KMOD_NONE, std::nullopt},
        {SDLK_a, KMOD_NONE, std::nullopt},
        {SDLK_LCTRL, KMOD_LCTRL, std::nullopt},
        {SDLK_q, KMOD_NONE, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(SDL_GetKeyName(c.key)) + " mod " + std::to_string(c.mod));
        EXPECT_EQ(bindings.action_for_press(keysym(c.key, c.mod)), c.action);
    }
}

TEST(KeyBindingsDefaults, HeldKeysAreReadByTheirPlaceOnTheKeyboard) {
    const KeyBindings bindings;
    struct Case {
        SDL_Scancode place;
        std::optional<InputAction> action;
    };
    const Case cases[] = {
        {SDL_SCANCODE_LEFT, InputAction::run_left}, {SDL_SCANCODE_A, InputAction::run_left},
        {SDL_SCANCODE_RIGHT, InputAction::run_right}, {SDL_SCANCODE_D, InputAction::run_right},
        {SDL_SCANCODE_SPACE, InputAction::jump}, {SDL_SCANCODE_LCTRL, InputAction::attack},
        {SDL_SCANCODE_RCTRL, std::nullopt}, {SDL_SCANCODE_W, std::nullopt},
    };
    const InputAction held_actions[] = {InputAction::run_left, InputAction::run_right, InputAction::jump,
                                        InputAction::attack};
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.place));
        // Only the one place is down, so each held action must report held exactly when it is the
        // case's action; a nullopt case (right Ctrl, W) matches none of them.
        std::array<Uint8, SDL_NUM_SCANCODES> state{};
        state[c.place] = 1;
        for (InputAction action : held_actions) EXPECT_EQ(bindings.held(action, state.data()), c.action == action);
    }
    // A null keyboard state reads as nothing held.
    EXPECT_FALSE(bindings.held(InputAction::jump, nullptr));
}

// rebind returns the action that already holds the chord and changes nothing; otherwise it returns
// nullopt and the action's keys become just that chord.
TEST(KeyBindingsRebind, AKeyInUseIsRefusedAndNamesItsAction) {
    KeyBindings bindings;
    // Z belongs to loot: jump keeps Space.
    EXPECT_EQ(bindings.rebind(InputAction::jump, *KeyChord::parse("Z")), InputAction::loot);
    EXPECT_EQ(bindings.keys_text(InputAction::jump), "Space");
    // A is the second key of run left.
    EXPECT_EQ(bindings.rebind(InputAction::loot, *KeyChord::parse("A")), InputAction::run_left);
    // A chord is a key of its own: F12 takes screenshots, Ctrl+Shift+F12 switches the hitbox view.
    EXPECT_EQ(bindings.rebind(InputAction::potion, *KeyChord::parse("Ctrl+Shift+F12")), InputAction::debug_view);
    // Ctrl+F12 is neither plain F12 nor Ctrl+Shift+F12, so it is free; afterwards Ctrl+F12 presses
    // potion while plain F12 still takes screenshots.
    EXPECT_EQ(bindings.rebind(InputAction::potion, *KeyChord::parse("Ctrl+F12")), std::nullopt);
    EXPECT_EQ(bindings.action_for_press(keysym(SDLK_F12, KMOD_CTRL)), InputAction::potion);
    EXPECT_EQ(bindings.action_for_press(keysym(SDLK_F12)), InputAction::screenshot);
    // A held action reads no modifiers: Ctrl+J on jump is J.
    EXPECT_EQ(bindings.rebind(InputAction::jump, *KeyChord::parse("Ctrl+J")), std::nullopt);
    EXPECT_EQ(bindings.keys_text(InputAction::jump), "J");
    // Giving an action the key it has already is no conflict.
    EXPECT_EQ(bindings.rebind(InputAction::jump, *KeyChord::parse("J")), std::nullopt);
    // reset restores every default, undoing all the rebinds above.
    EXPECT_FALSE(bindings.is_default());
    bindings.reset();
    EXPECT_TRUE(bindings.is_default());
    EXPECT_EQ(bindings.keys_text(InputAction::jump), "Space");
    EXPECT_EQ(bindings.keys_text(InputAction::potion), "H");
}

TEST(KeyBindingsFile, SavedBindingsLoadBackAndReadAsText) {
    TempFolder folder;
    // The nested folder does not exist yet, so save must create it for the ASSERT below to pass.
    const fs::path path = folder.path() / "nested" / "key_bindings";
    KeyBindings bindings;
    ASSERT_EQ(bindings.rebind(InputAction::jump, *KeyChord::parse("J")), std::nullopt);
    ASSERT_EQ(bindings.rebind(InputAction::debug_view, *KeyChord::parse("Alt+F9")), std::nullopt);
    ASSERT_TRUE(bindings.save(path.string()));
    const std::string text = read_file(path);
    // Each expected line is searched with a newline on both sides, so it must be a whole line and
    // cannot be the file's first line.
    EXPECT_NE(text.find("\njump = J\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nrun_left = Left, A\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\ndebug_view = Alt+F9\n"), std::string::npos) << text;
    // No file with the .new suffix may be left next to the saved one.
    EXPECT_FALSE(fs::exists(path.string() + ".new"));

    // Loading a valid file must produce no captured output, and every action's keys must match the
    // saved ones.
    LineCapture lines;
    const KeyBindings loaded = KeyBindings::load(path.string());
    EXPECT_TRUE(lines.lines().empty());
    for (const InputActionInfo& info : INPUT_ACTIONS) EXPECT_EQ(loaded.keys(info.action), bindings.keys(info.action)) << info.name;

    // No file: the defaults, silently.
    EXPECT_TRUE(KeyBindings::load((folder.path() / "none").string()).is_default());
    EXPECT_TRUE(lines.lines().empty());
}

// Every key SDL has a name for, bound alone and with Ctrl, is written to the file and read back as
// the same key, without a warning: names with a comma in them (",", "Keypad ,") are written as
// "Comma", since commas separate the keys of an action. (A few keys share their name with another
// in SDL itself, such as the second "Return": SDL reads that name as the other key, so they are left out.)
TEST(KeyBindingsFile, EveryNamedKeySurvivesTheFile) {
    // SDL's key names and its scancode-to-key map need the video subsystem.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();  // the keyboard's key map
    std::vector<SDL_Keycode> keys;
    // Gathers each distinct keycode reachable from a scancode whose non-empty SDL name converts
    // back to that same keycode; names that SDL maps to another key are excluded.
    for (int place = 0; place < SDL_NUM_SCANCODES; ++place) {
        const SDL_Keycode key = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(place));
        if (key != SDLK_UNKNOWN && *SDL_GetKeyName(key) != '\0' && SDL_GetKeyFromName(SDL_GetKeyName(key)) == key &&
            std::find(keys.begin(), keys.end(), key) == keys.end())
            keys.push_back(key);
    }
    // Guards against an empty key map letting the loop below pass without checking anything, and
    // makes sure the comma case is covered.
    ASSERT_GT(keys.size(), 200u);
    ASSERT_NE(std::find(keys.begin(), keys.end(), SDLK_COMMA), keys.end());
    LineCapture lines;
    for (const SDL_Keycode key : keys) {
        for (const bool ctrl : {false, true}) {
            KeyChord chord;
            chord.key = key;
            chord.place = KeyChord::place_of(key);
            chord.ctrl = ctrl;
            KeyBindings bindings;
            // The first action that may take it (held actions take keys without modifiers).
            std::optional<InputAction> bound;
            // A rebind that returns nullopt has taken the chord. Ctrl chords skip held actions,
            // which drop modifiers (see the rebind test), so the Ctrl would never reach the file.
            for (const InputActionInfo& info : INPUT_ACTIONS) {
                if (ctrl && info.held) continue;
                if (!bindings.rebind(info.action, chord)) {
                    bound = info.action;
                    break;
                }
            }
            if (!bound) continue;  // a key every action's neighbour holds by default
            // Round trip through text only; the file layer is covered by the other tests.
            const KeyBindings loaded = KeyBindings::from_text(bindings.to_text());
            EXPECT_EQ(loaded.keys(*bound), bindings.keys(*bound))
                << "\"" << chord.text() << "\" (SDL: \"" << SDL_GetKeyName(key) << "\")";
        }
    }
    EXPECT_TRUE(lines.lines().empty()) << lines.lines().front();
    // Comma parses regardless of letter case, with or without a modifier, and SDL's bare name is
    // still accepted.
    EXPECT_EQ(KeyChord::parse("Comma")->key, SDLK_COMMA);
    EXPECT_EQ(KeyChord::parse("ctrl+comma")->key, SDLK_COMMA);
    EXPECT_EQ(KeyChord::parse(",")->key, SDLK_COMMA);  // as SDL names it, alone on a line
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(KeyBindingsFile, ASaveThatCannotBeWrittenSaysSo) {
    TempFolder folder;
    // A directory already at the target path makes the write fail.
    fs::create_directories(folder.path() / "taken");  // a folder where the file should be
    LineCapture lines;
    EXPECT_FALSE(KeyBindings().save((folder.path() / "taken").string()));
    // Exactly one error line reports the failure.
    EXPECT_EQ(lines.count_prefix("[!] Could not write the key bindings to "), 1u);
}

TEST(KeyBindingsFile, EachBadLineWarnsOnceAndKeepsThatActionsDefault) {
    struct Case {
        const char* name;
        const char* text;
        std::size_t warnings;
        std::vector<std::pair<InputAction, const char*>> keys;  // action -> keys afterwards
    };
    // Each case gives the file text, how many warnings it must cause, and the keys afterwards. A
    // rejected line leaves its action entirely on its defaults, even when only one of its keys is
    // bad (Left, Nowhere keeps Left, A). A key is refused when, after all lines apply, another
    // action still holds it: either its default holder that the file leaves alone (loot = I), or
    // an earlier line (J named twice). Swapping two defaults therefore passes. In the last case
    // jump takes loot's Z, loot takes jump's Space, and status = Z is refused because jump now
    // holds Z.
    const std::vector<Case> cases = {
        {"comments and blank lines", "# mine\n\n   \njump = J\r\n", 0, {{InputAction::jump, "J"}}},
        {"spaces and letter case", "  loot=l  \nscreenshot = f11\n", 0,
         {{InputAction::loot, "L"}, {InputAction::screenshot, "F11"}}},
        {"unknown action", "fly = W\njump = K\n", 1, {{InputAction::jump, "K"}}},
        {"unknown key", "jump = Hyperspace\n", 1, {{InputAction::jump, "Space"}}},
        {"one unknown key of two", "run_left = Left, Nowhere\n", 1, {{InputAction::run_left, "Left, A"}}},
        {"no equals sign", "jump W\n", 1, {{InputAction::jump, "Space"}}},
        {"no keys", "jump =\nloot = , \n", 2, {{InputAction::jump, "Space"}, {InputAction::loot, "Z"}}},
        {"too many keys", "jump = Q, W, E, R, T\n", 1, {{InputAction::jump, "Space"}}},
        {"key of an action left alone", "loot = I\n", 1, {{InputAction::loot, "Z"}, {InputAction::inventory, "I"}}},
        {"two lines, one key", "jump = J\nloot = J\n", 1, {{InputAction::jump, "J"}, {InputAction::loot, "Z"}}},
        {"a swap is no conflict", "loot = I\ninventory = Z\n", 0,
         {{InputAction::loot, "I"}, {InputAction::inventory, "Z"}}},
        {"the later line wins the default back", "jump = Z\nloot = Space\nstatus = Z\n", 1,
         {{InputAction::jump, "Z"}, {InputAction::loot, "Space"}, {InputAction::status, "O"}}},
        {"a binary line", "jump = \x01\x02\xff\n", 1, {{InputAction::jump, "Space"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineCapture lines;
        const KeyBindings bindings = KeyBindings::from_text(c.text);
        // Every captured line must be one of these warnings.
        EXPECT_EQ(lines.lines().size(), c.warnings);
        EXPECT_EQ(lines.count_prefix("[Warning] Key bindings line "), c.warnings);
        for (const auto& [action, keys] : c.keys) EXPECT_EQ(bindings.keys_text(action), keys) << info_of(action).name;
        // Whatever the file says, no two actions end up sharing a key.
        for (const InputActionInfo& info : INPUT_ACTIONS)
            for (const KeyChord& chord : bindings.keys(info.action))
                EXPECT_EQ(bindings.holder_of(chord, info.action), std::nullopt) << chord.text();
    }
}

TEST(KeyBindingsFile, AnOversizedFileKeepsTheDefaults) {
    TempFolder folder;
    const fs::path path = folder.path() / "key_bindings";
    // The valid first line plus MAX_FILE_BYTES of padding puts the file over the limit. The
    // temporary stream is flushed and closed at the end of the statement, before load runs.
    std::ofstream(path) << "jump = W\n" << std::string(KeyBindings::MAX_FILE_BYTES, '#');
    LineCapture lines;
    // The whole file is rejected, the valid jump line included, with a single warning.
    EXPECT_TRUE(KeyBindings::load(path.string()).is_default());
    EXPECT_EQ(lines.count_prefix("[Warning] Key bindings file "), 1u);
}

TEST(UserPaths, ScreenshotsGoToTheXdgPicturesFolderElsePictures) {
    struct Case {
        const char* name;
        const char* env;
        const char* user_dirs;
        const char* folder;
    };
    // The environment value wins over user-dirs, and $HOME is expanded with any trailing slash
    // dropped. A value naming home itself, or a relative path, is ignored. The fallback is
    // Pictures under home, and the game's own folder is appended in every case.
    const Case cases[] = {
        {"nothing set", "", "", "/home/p/Pictures/Valdrenn"},
        {"environment under home", "$HOME/Bilder", "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n", "/home/p/Bilder/Valdrenn"},
        {"environment absolute", "/data/pics/", "", "/data/pics/Valdrenn"},
        {"user-dirs line", "", "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Images\"\n",
         "/home/p/Images/Valdrenn"},
        {"user-dirs set to home means none", "", "XDG_PICTURES_DIR=\"$HOME/\"\n", "/home/p/Pictures/Valdrenn"},
        {"relative value ignored", "pics", "XDG_PICTURES_DIR=\"pics\"\n", "/home/p/Pictures/Valdrenn"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(screenshot_folder_for("/home/p", c.env, c.user_dirs), c.folder) << c.name;
}

}  // namespace
}  // namespace vd
