#pragma once
// The title menu: "Start", "Settings" and "Exit" over a full-window background.
#include "gfx/font.h"
#include "gfx/surface.h"
#include "ui/frame_hook.h"

#include <SDL.h>

#include <array>
#include <optional>
#include <string>

namespace vd {

class AudioManager;
class GameClient;
class Window;

class Menu {
public:
    // `backdrop`: the title picture already decoded (null: the menu reads it itself).
    Menu(Window& window, AudioManager& audio, SurfacePtr backdrop = nullptr);

    // Shows the menu until an option is chosen; returns "start", "settings" or "exit".
    // Closing the window ends the program at once.
    std::optional<std::string> run();
    void set_frame_hook(FrameHook hook) { frame_hook_ = std::move(hook); }
    // The connection whose state the menu shows at its bottom edge (none: no such line).
    void set_connection(const GameClient* client) { client_ = client; }

    // One frame's parts, for tests.
    void draw();
    void update_hover(SDL_Point pointer);
    std::optional<std::string> handle_event(const SDL_Event& event);

    static constexpr const char* BACKDROP = "images/ui/menu_bg.png";  // under the asset folder
    static constexpr std::array<const char*, 3> options{"Start", "Settings", "Exit"};
    static constexpr std::array<const char*, 3> results{"start", "settings", "exit"};
    int selected = 0;
    std::array<SDL_Rect, 3> option_rects{};

private:
    void rebuild_for_size();

    Window& window_;
    AudioManager& audio_;
    FrameHook frame_hook_;
    const GameClient* client_ = nullptr;
    SurfacePtr background_image_;
    SurfacePtr background_scaled_;           // only when the window's size differs from the picture's
    const SDL_Surface* background_ = nullptr;  // the one drawn
    Font font_;
    Font status_font_;
    SDL_Point pointer_{-1, -1};
    SDL_Point last_pointer_{-1, -1};
    int last_w_ = -1, last_h_ = -1;
};

}  // namespace vd
