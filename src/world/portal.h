#pragma once
// Paints one portal: a dark disc, black and clear at the centre, grey at its rim.
#include <SDL.h>

#include "gfx/surface.h"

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
    // The unrotated disc, kept while radius, grey and alpha stay the same (the grey changes a few
    // times a second, the angle every frame).
    SurfacePtr disc_;
    int disc_radius_ = -1;
    int disc_grey_ = -1;
    int disc_alpha_ = -1;
    // The last painted image: the disc turned by `cached_angle_`.
    SurfacePtr cached_;
    double cached_angle_ = 0.0;
};

}  // namespace vd
