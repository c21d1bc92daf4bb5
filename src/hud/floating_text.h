#pragma once
// A short text that rises from the player and fades: "+12 XP", "+3 gold", "Level up!". Moves like
// the damage figures, a little slower and longer, so that rewards read apart from hits.
#include "gfx/font.h"
#include "gfx/surface.h"

#include <SDL.h>

#include <string>

namespace vd {

class FloatingText {
public:
    static constexpr double LIFETIME = 2.0;           // seconds
    static constexpr double START_VELOCITY_Y = -40.0;  // pixels per second, upwards
    static constexpr double SLOWDOWN = 0.97;          // once per update

    // (x, y): the text's horizontal centre and top, world pixels.
    FloatingText(double x, double y, std::string text, SDL_Color color, int font_size, double lifetime = LIFETIME);

    // Advances by dt seconds; false once the text has expired.
    bool update(double dt);
    void draw(SDL_Surface* surface, int camera_x, int camera_y);

    const std::string& text() const { return text_; }
    int opacity() const;
    double x() const { return x_; }
    double y() const { return y_; }

private:
    double x_;
    double y_;
    std::string text_;
    double lifetime_;
    double age_ = 0.0;
    double velocity_y_ = START_VELOCITY_Y;
    SurfacePtr rendered_;  // the text with a dark outline, rendered once
};

}  // namespace vd
