#pragma once
// The line a screen with text fields shows while only a pad has been used on it: names and
// passwords still need a keyboard.
#include <SDL.h>

namespace vd {

class PadSession;

class KeyboardHint {
public:
    static constexpr const char* TEXT = "Text fields need a keyboard";
    static constexpr SDL_Color COLOR{255, 220, 120, 255};

    // At the bottom centre of the screen, when the session has seen only pad input.
    static void draw(SDL_Surface* screen, const PadSession& pads);
};

}  // namespace vd
