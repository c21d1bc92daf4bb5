#pragma once
// The world dimmed and "You have fallen" while the local player lies at 0 hit points. A server
// that brings fallen characters back lifts it within seconds; when nothing comes for 10 seconds,
// the overlay offers the way back to the title menu.
#include "gfx/font.h"
#include "gfx/surface.h"

#include <SDL.h>

#include <string>

namespace vd {

class DeathOverlay {
public:
    static constexpr double FALLBACK_SECONDS = 10.0;
    static constexpr SDL_Color DIM{0, 0, 0, 150};
    static constexpr SDL_Color TITLE_COLOR{220, 40, 40, 255};
    static constexpr SDL_Color HINT_COLOR{235, 225, 200, 255};
    static constexpr const char* TITLE = "You have fallen";
    static constexpr const char* WAITING = "Waiting to return...";
    static constexpr const char* RETURN_LABEL = "Return to title menu";
    static constexpr const char* RETURN_HINT = "Press Enter or click to leave";

    void show();
    void lift();
    bool active() const { return active_; }
    void update(double dt);
    // The way back is offered once the overlay has been up for FALLBACK_SECONDS.
    bool offers_return() const { return active_ && elapsed_ >= FALLBACK_SECONDS; }
    double elapsed() const { return elapsed_; }
    // Whether the event chooses the way back: Enter, or a left click on the button (`pointer` in
    // world-surface pixels). Only while the way back is offered.
    bool chooses_return(const SDL_Event& event, SDL_Point pointer) const;
    // Whether the event chooses an offered way back: Enter, or a left click on `button` (`pointer` and
    // `button` in world-surface pixels). The lost-connection banner offers its own the same way.
    static bool chooses_button(const SDL_Event& event, SDL_Point pointer, const SDL_Rect& button);

    // On a world surface of `width` by `height` pixels.
    static SDL_Rect return_button(int width, int height);
    void draw(SDL_Surface* world);

private:
    const SDL_Surface* _text(SurfacePtr& cache, int size, const char* content, SDL_Color color);

    bool active_ = false;
    double elapsed_ = 0.0;
    SurfacePtr title_;
    SurfacePtr waiting_;
    SurfacePtr label_;
    SurfacePtr hint_;
};

}  // namespace vd
