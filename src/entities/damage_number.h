#pragma once
// A damage figure that floats up from where a hit landed and fades out over 1.5 seconds.
#include "gfx/font.h"
#include "gfx/surface.h"

#include <SDL.h>

#include <string>

namespace vd {

class DamageNumber {
public:
    static constexpr double LIFETIME = 1.5;       // seconds
    static constexpr double START_VELOCITY_Y = -50.0;  // pixels per second, upwards
    static constexpr double MAX_DRIFT = 10.0;     // |velocity_x| at creation, pixels per second
    static constexpr double SLOWDOWN = 0.95;      // both speeds, once per update
    static constexpr int FONT_SIZE = 32;
    static constexpr SDL_Color PLAYER_COLOR{255, 100, 100, 255};
    static constexpr SDL_Color ENEMY_COLOR{255, 255, 255, 255};

    // (x, y): the text's horizontal centre and top, world pixels.
    DamageNumber(double x, double y, double damage, bool is_player = false);

    // Advances by dt seconds; false once the number has expired.
    bool update(double dt);
    void draw(SDL_Surface* surface, int camera_x = 0, int camera_y = 0);

    // "-12" for 12.7 taken by the player, "40" for 40 dealt.
    std::string text() const;
    // 255 at birth, falling linearly to 0 at the end of its life.
    int opacity() const;

    double x;
    double y;
    double damage;
    bool is_player;
    double lifetime = LIFETIME;
    double age = 0.0;
    double velocity_y = START_VELOCITY_Y;
    double velocity_x;
    SDL_Color color;
    int font_size = FONT_SIZE;
    Font font;

private:
    SharedSurface rendered_;  // the text, rendered once
};

}  // namespace vd
