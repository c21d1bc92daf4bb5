#pragma once
// The in-game menu over the darkened game: "Options", "Main Menu", "Return".
#include "gfx/font.h"
#include "sound/menu_sound.h"

#include <SDL.h>

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vd {

class GameMenu {
public:
    // The screen is the window surface; the font is the configured font at 4 % of its height.
    // The menu's ticks and chimes go to `audio` (none: silent).
    explicit GameMenu(SDL_Surface* screen, AudioManager* audio = nullptr);

    // "main_menu", "return", or nothing. Ignores everything until the first draw.
    std::optional<std::string> handle_event(const SDL_Event& event);
    void draw();

    SDL_Surface* screen;
    int screen_width;
    int screen_height;
    Font font;
    static constexpr std::array<const char*, 3> options{"Options", "Main Menu", "Return"};
    int selected = 0;
    std::vector<std::pair<std::string, SDL_Rect>> option_rects;  // rebuilt by every draw

private:
    std::optional<std::string> _handle(const SDL_Event& event);
    std::optional<std::string> _activate(int index);
    std::optional<int> _entry_at(int x, int y) const;
    MenuSound sound_;
};

}  // namespace vd
