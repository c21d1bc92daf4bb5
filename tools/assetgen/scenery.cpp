/*
 * Paints layered landscape backdrops from a `SceneStyle`. Three presets (night, dusk and day) set
 * the colours, glow placement and seed. `paint_landscape` paints from back to front: a banded and
 * dithered sky with optional stars and a glowing disc, then clouds, two far ridges, an optional
 * castle, mist, a ridge of pines, more mist and a near ridge. Each ridge fills everything below
 * its outline, covering earlier layers there. Noise, stars and windows are all derived from the
 * seed, so the same style and size always give the same picture. `vignette` is a separate pass
 * that darkens the edges.
 */
#include "scenery.h"

#include <algorithm>
#include <cmath>

#include "noise.h"
#include "palette.h"

namespace vd::gen {

// Only colours and seed are set here. Glow position, radius, stars and castle keep the
// `SceneStyle` defaults.
SceneStyle night_scene() {
    SceneStyle s;
    s.sky_top = pal::NIGHT_DEEP;
    s.sky_bottom = pal::DUSK_VIOLET;
    s.far_ridge = rgb(70, 66, 112);
    s.near_ridge = rgb(12, 14, 24);
    s.glow = pal::MOON;
    s.seed = 11;
    return s;
}

SceneStyle dusk_scene() {
    SceneStyle s;
    s.sky_top = rgb(40, 40, 86);
    s.sky_bottom = pal::DUSK_GOLD;
    s.far_ridge = rgb(150, 104, 128);
    s.near_ridge = rgb(24, 20, 34);
    s.glow = rgb(255, 214, 150);
    // `glow_x` and `glow_y` are fractions of width and height. `glow_radius` is in pixels for a
    // 1080-pixel-high canvas.
    s.glow_x = 0.3;
    s.glow_y = 0.55;
    s.glow_radius = 80;
    // Turning stars off also skips the crater discs, since both are drawn under `st.stars`.
    s.stars = false;
    s.castle_x = 0.78;
    s.seed = 23;
    return s;
}

SceneStyle day_scene() {
    SceneStyle s;
    s.sky_top = rgb(92, 146, 206);
    s.sky_bottom = pal::DAY_HAZE;
    s.far_ridge = rgb(150, 174, 198);
    s.near_ridge = rgb(46, 84, 70);
    s.glow = rgb(255, 248, 220);
    s.glow_x = 0.2;
    s.glow_y = 0.16;
    s.glow_radius = 50;
    s.stars = false;
    s.castle_x = 0.64;
    s.seed = 37;
    return s;
}

namespace {

double ridge_height(double x, int seed, double roughness) {
    // Samples noise along one horizontal line, with y fixed by the seed. A larger roughness packs
    // more hills across the width. Result is in [0, 1).
    return fractal_noise(x * roughness, seed * 0.37, seed, 5);
}

void paint_sky(Canvas& c, const SceneStyle& st) {
    const int w = c.width();
    const int h = c.height();
    for (int y = 0; y < h; ++y) {
        // The exponent 1.3 holds the top colour longer and speeds the change toward the horizon.
        const double t = std::pow(static_cast<double>(y) / h, 1.3);
        // Quantised gradient: pixel-art bands with an ordered dither between them.
        const int bands = 24;
        // Each row sits between two of 24 bands. For example, t = 0.52 gives tb 12.48: band 12
        // with frac 0.48. Bayer cells whose threshold falls below 0.48 (8 of the 16) take band 13,
        // and the rest keep band 12.
        const double tb = t * bands;
        const int band = static_cast<int>(tb);
        const double frac = tb - band;
        for (int x = 0; x < w; ++x) {
            static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
            const double threshold = (bayer[y & 3][x & 3] + 0.5) / 16.0;
            const int b = frac > threshold ? band + 1 : band;
            c.set(x, y, mix(st.sky_top, st.sky_bottom, std::min(1.0, static_cast<double>(b) / bands)));
        }
    }
    if (st.stars) {
        // Seeded from the style, so every run places the stars identically.
        Random rnd(static_cast<std::uint32_t>(st.seed * 7919));
        // Roughly one star per 2600 pixels: a 1920 by 1080 canvas gets 797.
        const int count = w * h / 2600;
        for (int i = 0; i < count; ++i) {
            const int x = rnd.below(w);
            // Stars appear only in the top 60% of the height. `max(1, ...)` keeps the argument to
            // `below` positive on very small canvases.
            const int y = rnd.below(std::max(1, h * 6 / 10));
            const double fade = 1.0 - static_cast<double>(y) / (h * 0.6);
            // Alpha is 90 plus up to 165, where the upper bound shrinks from full at the top to
            // nothing at 60% of the height.
            const int a = static_cast<int>(90 + 165 * fade * rnd.uniform());
            c.blend(x, y, with_alpha(rgb(236, 232, 255), a));
            // About 6% of stars get a four-pixel cross at a third of their alpha.
            if (rnd.uniform() < 0.06) {
                c.blend(x - 1, y, with_alpha(rgb(200, 210, 255), a / 3));
                c.blend(x + 1, y, with_alpha(rgb(200, 210, 255), a / 3));
                c.blend(x, y - 1, with_alpha(rgb(200, 210, 255), a / 3));
                c.blend(x, y + 1, with_alpha(rgb(200, 210, 255), a / 3));
            }
        }
    }
    // Glow disc with soft halo.
    const double gx = st.glow_x * w;
    const double gy = st.glow_y * h;
    // Scaled by height: dusk's radius of 80 becomes 40 on a 540-high canvas.
    const double r = st.glow_radius * h / 1080.0;
    // Soft halo: many faint discs, so the glow fades without visible bands.
    for (int ring = 24; ring >= 1; --ring) {
        // 24 discs of alpha 5, with radii from 4.36r down to 1.14r. Each disc covers all the
        // larger ones' area, so opacity builds toward the centre.
        c.fill_circle(gx, gy, r * (1.0 + ring * 0.14), with_alpha(st.glow, 5));
    }
    c.fill_circle(gx, gy, r, st.glow);
    if (st.stars) {  // craters on a moon
        c.fill_circle(gx - r * 0.3, gy - r * 0.2, r * 0.22, with_alpha(shade(st.glow, 0.86), 255));
        c.fill_circle(gx + r * 0.35, gy + r * 0.25, r * 0.15, with_alpha(shade(st.glow, 0.88), 255));
        c.fill_circle(gx + r * 0.1, gy + r * 0.45, r * 0.1, with_alpha(shade(st.glow, 0.9), 255));
    }
}

void paint_clouds(Canvas& c, const SceneStyle& st) {
    const int w = c.width();
    const int h = c.height();
    const Rgba cloud = mix(st.sky_bottom, st.glow, 0.35);
    // Evaluated on 3 by 3 blocks: soft pixel-art clouds at a fraction of the cost.
    const int block = 3;
    // Only the top 55% is visited. `band` is a Gaussian centred at 30% of the height, with a scale
    // of 12% of the height.
    for (int by = 0; by < h * 55 / 100; by += block) {
        for (int bx = 0; bx < w; bx += block) {
            const double n = fractal_noise(bx / 380.0, by / 70.0, st.seed + 5, 4);
            const double band = std::exp(-std::pow((by - h * 0.3) / (h * 0.12), 2));
            const double v = (n - 0.55) * 3.0 * band;
            if (v <= 0) {
                continue;
            }
            // Only noise above 0.55 shows, and v ≥ 1 reaches the full alpha of 70. Integer
            // division then steps alpha down to a multiple of 10: v = 0.5 gives 35, which becomes
            // 30.
            const int a = static_cast<int>(std::min(1.0, v) * 70) / 10 * 10;  // stepped alpha
            c.blend_rect(bx, by, block, block, with_alpha(cloud, a));
        }
    }
}

void paint_ridge(Canvas& c, double base, double amplitude, double roughness, Rgba colour, Rgba top_light,
                 int seed, bool pines) {
    const int w = c.width();
    const int h = c.height();
    for (int x = 0; x < w; ++x) {
        // y grows downward, so higher noise lifts the outline further above `base`.
        double top = base - amplitude * ridge_height(x / static_cast<double>(w), seed, roughness);
        if (pines) {
            // A row of pine tips: saw-tooth bumps of varying height.
            const int tree = x / 22;
            // Trees are 22 pixels wide, with a tent-shaped tip peaking mid-tree. Tip heights run
            // from 20 to 54 pixels, chosen per tree by hash and not scaled by canvas height.
            const double local = (x % 22) / 22.0;
            const double tall = 20 + 34 * hash01(tree, 3, seed);
            top -= tall * (1.0 - std::abs(local - 0.5) * 2.0);
        }
        const int ty = static_cast<int>(top);
        // Outlines above the canvas are clamped to row 0, and every ridge fills down to the bottom
        // edge.
        for (int y = std::max(0, ty); y < h; ++y) {
            c.set(x, y, colour);
        }
        // Rim light on the ridge's top pixels.
        for (int k = 0; k < 2; ++k) {
            // Two rows of rim light, at alpha 120 and then 70.
            c.blend(x, ty + k, with_alpha(top_light, 120 - k * 50));
        }
    }
}

void paint_castle(Canvas& c, const SceneStyle& st, Rgba colour) {
    const int h = c.height();
    const double s = h / 1080.0;
    const double cx = st.castle_x * c.width();
    const double ground = h * 0.63;
    // Each tower's body extends 40·s below the ground line. A spire is a triangle overhanging the
    // body by 4·s on each side, with height 1.6 times the width.
    auto tower = [&](double x, double width, double height, bool spire) {
        c.fill_rect(static_cast<int>(x - width / 2), static_cast<int>(ground - height), static_cast<int>(width),
                    static_cast<int>(height + 40 * s), colour);
        // Battlements or a spire.
        if (spire) {
            c.fill_polygon({x - width / 2 - 4 * s, ground - height, x + width / 2 + 4 * s, ground - height, x,
                            ground - height - width * 1.6},
                           colour);
        } else {
            for (int i = 0; i < 3; ++i) {
                // Three merlons, each a fifth of the tower width, spaced at width/2.5.
                c.fill_rect(static_cast<int>(x - width / 2 + i * width / 2.5), static_cast<int>(ground - height - 8 * s),
                            static_cast<int>(width / 5), static_cast<int>(9 * s), colour);
            }
        }
        // Lit windows.
        const Rgba lamp = rgb(255, 196, 110);
        for (int i = 0; i < 3; ++i) {
            const double wy = ground - height + (24 + i * 38) * s;
            // Windows are drawn only well above the ground. A hash keyed to tower x and row lights
            // about 65% of them, the same ones every run.
            if (wy < ground - 10 * s && hash01(static_cast<int>(x), i, st.seed) > 0.35) {
                c.fill_rect(static_cast<int>(x - 2 * s), static_cast<int>(wy), static_cast<int>(4 * s) + 1,
                            static_cast<int>(7 * s) + 1, lamp);
            }
        }
    };
    // A wall 240·s wide centred on `cx`. Its 12 merlons at a 20·s spacing span the same 240·s.
    c.fill_rect(static_cast<int>(cx - 120 * s), static_cast<int>(ground - 90 * s), static_cast<int>(240 * s),
                static_cast<int>(130 * s), colour);
    for (int i = 0; i < 12; ++i) {  // wall battlements
        c.fill_rect(static_cast<int>(cx - 120 * s + i * 20 * s), static_cast<int>(ground - 100 * s),
                    static_cast<int>(11 * s), static_cast<int>(11 * s), colour);
    }
    tower(cx - 130 * s, 44 * s, 150 * s, true);
    tower(cx + 130 * s, 44 * s, 170 * s, true);
    tower(cx - 40 * s, 36 * s, 200 * s, false);
    tower(cx + 36 * s, 56 * s, 260 * s, true);
    // Banner.
    c.fill_rect(static_cast<int>(cx + 36 * s), static_cast<int>(ground - 260 * s - 92 * s), static_cast<int>(2 * s) + 1,
                static_cast<int>(30 * s), colour);
    c.fill_polygon({cx + 38 * s, ground - 350 * s, cx + 62 * s, ground - 344 * s, cx + 38 * s, ground - 336 * s},
                   pal::CRIMSON);
}

void paint_mist(Canvas& c, double y_center, double thickness, Rgba colour, int seed) {
    const int w = c.width();
    const int block = 3;
    // Rows cover ±2 thicknesses around the centre in 3-pixel blocks. Alpha peaks at 110 and is
    // rounded down to multiples of 8.
    for (int y = static_cast<int>(y_center - thickness * 2); y < static_cast<int>(y_center + thickness * 2); y += block) {
        const double band = std::exp(-std::pow((y - y_center) / thickness, 2));
        for (int x = 0; x < w; x += block) {
            const double n = fractal_noise(x / 260.0, y / 40.0, seed, 3);
            const int a = static_cast<int>(band * (0.4 + 0.6 * n) * 110);
            c.blend_rect(x, y, block, block, with_alpha(colour, a / 8 * 8));
        }
    }
}

}  // namespace

void paint_landscape(Canvas& canvas, const SceneStyle& st) {
    const int h = canvas.height();
    paint_sky(canvas, st);
    paint_clouds(canvas, st);
    const Rgba haze = st.sky_bottom;
    // Order matters because later layers cover earlier ones. The farthest ridge is mixed 35%
    // toward the haze so it recedes. Each layer gets its own seed offset, so no two outlines
    // match.
    paint_ridge(canvas, h * 0.60, h * 0.30, 3.0, mix(st.far_ridge, haze, 0.35), st.glow, st.seed + 1, false);
    paint_ridge(canvas, h * 0.68, h * 0.22, 4.0, st.far_ridge, mix(st.glow, st.far_ridge, 0.4), st.seed + 2, false);
    const Rgba mid = mix(st.far_ridge, st.near_ridge, 0.5);
    if (st.castle) {
        // The castle is painted after the far ridges and before the mist and pine ridges, so those
        // cover its foot.
        paint_castle(canvas, st, mid);
    }
    paint_mist(canvas, h * 0.66, h * 0.035, mix(haze, st.glow, 0.3), st.seed + 3);
    paint_ridge(canvas, h * 0.80, h * 0.10, 6.0, mid, mix(st.glow, mid, 0.6), st.seed + 4, true);
    paint_mist(canvas, h * 0.80, h * 0.03, mix(haze, mid, 0.4), st.seed + 5);
    paint_ridge(canvas, h * 0.93, h * 0.10, 5.0, st.near_ridge, mix(st.glow, st.near_ridge, 0.75), st.seed + 6, true);
}

void vignette(Canvas& canvas, double strength) {
    const int w = canvas.width();
    const int h = canvas.height();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Distance is measured from the centre in half-extents, with the horizontal term
            // weighted 0.8. Pixels with d below 0.55 are untouched. For example, a corner has d =
            // √1.8 ≈ 1.34, so strength 1 gives alpha 0.79. The cap of 0.85 limits alpha to 216.
            const double dx = (x - w / 2.0) / (w / 2.0);
            const double dy = (y - h / 2.0) / (h / 2.0);
            const double d = std::sqrt(dx * dx * 0.8 + dy * dy);
            const double a = std::clamp((d - 0.55) * strength, 0.0, 0.85);
            if (a > 0) {
                canvas.blend(x, y, with_alpha(pal::INK, static_cast<int>(a * 255)));
            }
        }
    }
}

}  // namespace vd::gen
