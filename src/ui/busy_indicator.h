#pragma once
// What a screen shows while it waits for the server: a short label ("Logging in…") and a ring of
// dots whose bright dot goes round, on the same dark backing as the message line.
#include "gfx/font.h"

#include <SDL.h>

#include <string>

namespace vd {

class BusyIndicator {
public:
    static constexpr int DOTS = 8;
    static constexpr double TURN_SECONDS = 1.0;  // one round of the bright dot
    static constexpr SDL_Color LABEL{235, 225, 200, 255};
    static constexpr SDL_Color DOT{200, 170, 90, 255};

    // The dot that is brightest at `seconds` since the wait began.
    static int lit_dot(double seconds);
    // Draws the label and the ring centred at the top of `area`; returns the rectangle covered
    // (empty when the area is too small for it).
    static SDL_Rect draw(SDL_Surface* target, const Font& font, const std::string& label, const SDL_Rect& area,
                         double seconds);
};

}  // namespace vd
