/*
 * Floating damage text. Each update moves it by its velocities and then shrinks both by the
 * slowdown factor; draw renders the text once and then fades it by age. The sideways drift is
 * picked at random for each number, so numbers from the same spot spread apart.
 */
#include "entities/damage_number.h"

#include "common/whole_number.h"
#include "gfx/raster.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace vd {

namespace {

double random_drift() {
    std::random_device device;
    std::uniform_real_distribution<double> drift(-DamageNumber::MAX_DRIFT, DamageNumber::MAX_DRIFT);
    return drift(device);
}

}  // namespace

DamageNumber::DamageNumber(double x, double y, double damage, bool is_player)
    : x(x),
      y(y),
      damage(damage),
      is_player(is_player),
      velocity_x(random_drift()),
      color(is_player ? PLAYER_COLOR : ENEMY_COLOR),
      font(Font::default_font(FONT_SIZE)) {}

// The speeds shrink once per call, not per second, so how fast they slow depends on the frame
// rate: at 60 calls a second the upward speed falls from 50 to about 2.3 after one second.
bool DamageNumber::update(double dt) {
    age += dt;
    y += velocity_y * dt;
    x += velocity_x * dt;
    velocity_y *= SLOWDOWN;
    velocity_x *= SLOWDOWN;
    return age < lifetime;
}

std::string DamageNumber::text() const {
    // Whole damage, truncated towards zero; bounded so that any number the server sends converts.
    const double whole = std::isfinite(damage) ? std::trunc(std::clamp(damage, -1.0e15, 1.0e15)) : 0.0;
    const std::string digits = std::to_string(static_cast<long long>(whole));
    return is_player ? "-" + digits : digits;
}

int DamageNumber::opacity() const {
    if (!(lifetime > 0)) return 0;
    // The fade is linear: at age 0.75 of 1.5 s, 255 * 0.5 truncates to 127.
    const double value = 255.0 * (1.0 - age / lifetime);
    return static_cast<int>(std::clamp(value, 0.0, 255.0));
}

void DamageNumber::draw(SDL_Surface* surface, int camera_x, int camera_y) {
    if (!surface || !font.valid()) return;
    if (!rendered_) {
        SurfacePtr text_surface = font.render(text(), color);
        if (!text_surface) return;
        rendered_ = share(std::move(text_surface));
    }
    set_alpha(rendered_.get(), static_cast<Uint8>(opacity()));
    const int left = pixel_int(x - camera_x - rendered_->w / 2);
    blit(rendered_.get(), surface, left, pixel_int(y - camera_y));
}

}  // namespace vd
