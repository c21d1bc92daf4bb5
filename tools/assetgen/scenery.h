// Painted landscapes behind the screens and the map: sky, moon or sun, mountain ridges, a castle, forests, mist.
#pragma once

#include "canvas.h"

namespace vd::gen {

struct SceneStyle {
    Rgba sky_top;
    Rgba sky_bottom;
    Rgba far_ridge;     // most distant mountains
    Rgba near_ridge;    // closest forest silhouette
    Rgba glow;          // moon or sun colour
    double glow_x = 0.7;  // fraction of the width
    double glow_y = 0.22;
    double glow_radius = 60;
    bool stars = true;
    bool castle = true;
    double castle_x = 0.72;
    int seed = 1;
};

SceneStyle night_scene();
SceneStyle dusk_scene();
SceneStyle day_scene();

void paint_landscape(Canvas& canvas, const SceneStyle& style);
// Darkens the edges of the picture.
void vignette(Canvas& canvas, double strength);

}  // namespace vd::gen
