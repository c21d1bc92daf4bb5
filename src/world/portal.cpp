#include "world/portal.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gfx/raster.h"

namespace vd {

Portal::Portal(int w, int h) : width(w), height(h) {}

int Portal::grey_level(double t) {
    return static_cast<int>(std::floor(20.0 + 10.0 * (0.5 + 0.5 * std::sin(1.5 * t))));
}

SurfacePtr Portal::make_disc(int radius, int grey, int alpha) {
    SurfacePtr disc = create_surface(2 * radius, 2 * radius);
    if (!disc) return disc;
    if (SDL_MUSTLOCK(disc.get())) SDL_LockSurface(disc.get());
    auto* pixels = static_cast<Uint8*>(disc->pixels);
    // Discs are painted from the largest down, each replacing what it covers, so a pixel ends with
    // the values of the smallest disc (radius i >= its distance) that covers it: disc i's pixel.
    std::vector<Uint32> ring(static_cast<std::size_t>(radius) + 1);
    for (int i = 1; i <= radius; ++i) {
        const double t = static_cast<double>(i) / radius;
        const auto level = static_cast<Uint8>(std::floor(grey * t));
        const auto a = static_cast<Uint8>(std::floor(alpha * t));
        ring[static_cast<std::size_t>(i)] = SDL_MapRGBA(disc->format, level, level, level, a);
    }
    const double centre = radius;
    for (int py = 0; py < 2 * radius; ++py) {
        auto* row = reinterpret_cast<Uint32*>(pixels + py * disc->pitch);
        for (int px = 0; px < 2 * radius; ++px) {
            const double dx = px + 0.5 - centre;
            const double dy = py + 0.5 - centre;
            const double dist = std::sqrt(dx * dx + dy * dy);
            if (dist > radius) continue;  // outside the largest disc: stays transparent
            row[px] = ring[static_cast<std::size_t>(std::max(1, static_cast<int>(std::ceil(dist))))];
        }
    }
    if (SDL_MUSTLOCK(disc.get())) SDL_UnlockSurface(disc.get());
    return disc;
}

void Portal::draw(SDL_Surface* surface, double x, double y, int radius, double dt, int alpha) {
    time += dt;
    if (!surface || radius <= 0) return;
    alpha = std::clamp(alpha, 0, 255);
    const int grey = grey_level(time);
    const double angle = std::fmod(30.0 * time, 360.0);

    const DiscKey key{radius, grey, alpha};
    auto disc = discs_.find(key);
    if (disc == discs_.end()) {
        if (discs_.size() >= DISC_LIMIT) discs_.clear();
        disc = discs_.emplace(key, make_disc(radius, grey, alpha)).first;
    }
    const SDL_Surface* shown = disc->second.get();
    if (angle != 0.0 && shown) {
        if (!turned_ || turned_key_ != key || turned_angle_ != angle) {
            // Counter-clockwise turn; the turned image grows to hold the square, corners transparent.
            turned_ = rotate(shown, angle);
            turned_key_ = key;
            turned_angle_ = angle;
        }
        shown = turned_.get();
    }
    if (!shown) return;
    const int left = static_cast<int>(std::floor(x)) - shown->w / 2;
    const int top = static_cast<int>(std::floor(y)) - shown->h / 2;
    blit(shown, surface, left, top);
}

}  // namespace vd
