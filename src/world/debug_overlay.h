#pragma once
// A developer's panel comparing the client's attack rectangles with the server's hitbox report,
// drawn at the window's own resolution in its top-right corner.
#include <SDL.h>

#include <string>
#include <vector>

#include "common/json_util.h"

namespace vd {

class Player;

class DebugOverlay {
public:
    static constexpr int PANEL_WIDTH = 400;
    static constexpr int PANEL_HEIGHT = 200;

    // Draws the panel for the player. A failure (for example a report rectangle without "w")
    // prints one line and ends the panel for this frame; what was drawn stays.
    static void draw(SDL_Surface* screen, const Player& player, long long now_ms);

    // The panel's lines for a player and a report, each with its colour (exposed for tests).
    // Throws on a malformed report rectangle, after the lines before it were produced.
    struct Line {
        std::string text;
        SDL_Color color;
        int step;
    };
    static void build_lines(const Player& player, long long now_ms, std::vector<Line>& out);
};

}  // namespace vd
