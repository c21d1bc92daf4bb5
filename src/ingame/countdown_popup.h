#pragma once
// The leave countdown: darkens the game, counts whole seconds down on the wall clock and offers
// a "Cancel" button.
#include "gfx/font.h"

#include <SDL.h>

#include <functional>
#include <optional>

namespace vd {

class CountdownPopup {
public:
    using WallClock = std::function<double()>;  // seconds

    // `wall_clock` defaults to the system's wall clock (tests pass their own).
    CountdownPopup(SDL_Surface* screen, Font font, int duration = 5, WallClock wall_clock = {});

    void start();
    // A left click on the button or the Escape key cancels.
    void handle_event(const SDL_Event& event);
    // The whole seconds left: the duration before start, then max(0, duration - elapsed) with the
    // fraction cut off, so a count of 5 shows 4 during its first second and ends after 4 seconds.
    int get_remaining() const;
    // Draws the popup at the current pointer and returns the number it showed.
    int draw();
    int draw(SDL_Point pointer);

    SDL_Surface* screen;
    Font font;
    int duration;
    std::optional<double> start_time;
    bool cancelled = false;
    SDL_Rect button_rect;

private:
    WallClock clock_;
};

}  // namespace vd
