#pragma once
// The way from the settings screen to the Controls screen: a small label in the window's
// bottom-right corner, clicked or reached with Tab (a pad's Y).
#include <SDL.h>

#include <string>

#include "ui/frame_hook.h"

namespace vd {

class Font;
class Window;

class ControlsLink {
public:
    static constexpr const char* LABEL = "Controls (Tab)";
    static constexpr SDL_Color COLOR{200, 200, 0, 255};

    void draw(SDL_Surface* screen, const Font& font);
    bool hit(int x, int y) const;
    // Runs the Controls screen on the window until the player leaves it.
    static void open(Window& window, const FrameHook& hook);

    SDL_Rect rect{0, 0, 0, 0};
};

}  // namespace vd
