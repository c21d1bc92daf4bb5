#pragma once
// A short notification over the world, red unless told otherwise ("Inventory is full!"); a new one
// replaces the old.
#include <SDL.h>

#include <string>

#include "gfx/font.h"

namespace vd {

class Notice {
public:
    static constexpr double DURATION = 3.0;  // seconds on screen
    static constexpr double FADE = 0.5;      // the last half second fades out
    static constexpr int FONT_SIZE = 40;
    static constexpr int TOP = 160;          // pixels from the top of the world surface
    static constexpr SDL_Color COLOR{255, 0, 0, 255};

    void show(const std::string& notice_text, SDL_Color colour = COLOR);
    void update(double dt);
    // Centred horizontally near the top of the surface, on a dark translucent band.
    void draw(SDL_Surface* surface);

    bool visible() const { return remaining > 0.0; }

    std::string text;
    SDL_Color color = COLOR;
    double remaining = 0.0;

private:
    Font font_;
    SurfacePtr rendered_;
    std::string rendered_text_;
    SDL_Color rendered_color_ = COLOR;
};

}  // namespace vd
