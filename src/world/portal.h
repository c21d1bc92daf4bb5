#pragma once
// Paints one portal: a dark disc, black and clear at the centre, grey at its rim.
#include <SDL.h>

#include "gfx/surface.h"

#include <cstddef>
#include <map>
#include <tuple>

namespace vd {

class Portal {
public:
    Portal(int width, int height);

    // Paints a portal centred at the screen position (x, y); `time` grows by `dt` first.
    void draw(SDL_Surface* surface, double x, double y, int radius = 100, double dt = 0.016,
              int alpha = 255);

    // The unrotated disc: 2*radius square, each pixel taking the smallest disc that covers it.
    static SurfacePtr make_disc(int radius, int grey, int alpha);
    // The rim grey level at a given time: 25 at time 0, between 20 and 30.
    static int grey_level(double time);

    double time = 0.0;
    int width;
    int height;

private:
    // Radius, grey and alpha of a disc.
    using DiscKey = std::tuple<int, int, int>;
    static constexpr std::size_t DISC_LIMIT = 16;

    // The unturned discs of the last moments (one renderer paints every portal of a map, each of
    // its own radius; the grey changes a few times a second), cleared when DISC_LIMIT are held.
    std::map<DiscKey, SurfacePtr> discs_;
    // The last turned image: the disc of `turned_key_` turned by `turned_angle_` (the angle
    // changes every frame a portal turns).
    SurfacePtr turned_;
    DiscKey turned_key_{-1, -1, -1};
    double turned_angle_ = 0.0;
};

}  // namespace vd
