#pragma once
// The configuration shared by the whole client, and its file "config" in the user's files folder
// (core/user_files.h: client/data of a writable copy, ~/.config/valdrenn of an installed one).
#include <string>

namespace vd {

struct Config {
    int SCREEN_WIDTH = 1920;
    int SCREEN_HEIGHT = 1080;
    std::string SCREEN_MODE = "Window";
    int FPS = 60;
    std::string FONT_NAME = "Segoe UI";
    int FONT_SIZE = 40;
    std::string SERVER_IP = "127.0.0.1";
    int SERVER_PORT = 5000;
    double Music_Volume = 0.67;
    double Sound_Volume = 0.85;
    // Frames a second the game draws while another window has the input focus (0: as many as
    // when it has the focus).
    int UNFOCUSED_FPS = 10;
    // Whether the game is silent while another window has the input focus (1) or heard all the same (0).
    int MUTE_UNFOCUSED = 1;
    // How frames reach the screen: "auto" (a GPU renderer where the machine has one, otherwise
    // the window's framebuffer), "renderer" or "framebuffer".
    std::string PRESENT_PATH = "auto";
    // Whether the player's own name shows over its head (other players' and NPCs' always do).
    int SHOW_OWN_NAME = 0;

    bool full_screen() const { return SCREEN_MODE == "Full Screen"; }
};

// The one configuration object of the run (read and written on the main thread).
Config& config();

// Makes the configuration file from client/data/config_default when it is missing.
void bootstrap_config();
// Built-in defaults, then every setting line of the configuration file whose key is known.
void load_config();
// Parses configuration text onto `into` (exposed for tests and fuzzing).
void parse_config_text(const std::string& text, Config& into);
// Rewrites the known setting lines of the configuration file in place; prints the outcome.
bool save_config_file();
// The setting lines save_config_file writes for `text`, without touching any file.
std::string rewrite_config_text(const std::string& text, const Config& values);

}  // namespace vd
