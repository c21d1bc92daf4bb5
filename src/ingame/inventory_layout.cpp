/*
 * Fits the inventory background onto a screen using exact integer ratios. The constructor picks
 * the smallest of three scale ratios, then sizes and centres the background from it. It then maps
 * each bag slot from background pixels through scale_x and scale_y, which reuse the final scaled
 * size.
 */
#include "ingame/inventory_layout.h"

#include <algorithm>

namespace vd {
namespace {

// The floor of a * b / c for non-negative values (c > 0).
long long floor_mul_div(long long a, long long b, long long c) { return a * b / c; }

// Fractions compared by cross-multiplying, so no rounding happens before the final floor.
struct Ratio {
    long long num, den;
    bool less_than(const Ratio& o) const { return num * o.den < o.num * den; }
};

}  // namespace

InventoryLayout::InventoryLayout(int screen_w_, int screen_h_, int background_w_, int background_h_)
    : screen_w(screen_w_), screen_h(screen_h_), background_w(std::max(1, background_w_)),
      background_h(std::max(1, background_h_)) {
    // Example: a 1920 by 1080 screen with a 2000 by 1000 background gives 1536/2000, 864/1000 and
    // 4/5. 1536/2000 is the smallest, so the size is 1536 by 768 and bg_rect starts at (192, 156).
    const long long bw = background_w, bh = background_h;
    // s = min(floor(0.8 W) / bw, floor(0.8 H) / bh, 0.8), as exact ratios.
    Ratio s{std::max(0, screen_w) * 4LL / 5, bw};
    const Ratio by_height{std::max(0, screen_h) * 4LL / 5, bh};
    const Ratio own{4, 5};
    if (by_height.less_than(s)) s = by_height;
    if (own.less_than(s)) s = own;
    scaled_w = static_cast<int>(floor_mul_div(bw, s.num, s.den));
    scaled_h = static_cast<int>(floor_mul_div(bh, s.num, s.den));

    bg_rect = SDL_Rect{(screen_w - scaled_w) / 2, (screen_h - scaled_h) / 2, scaled_w, scaled_h};

    for (int r = 0; r < ROWS; ++r) {
        for (int c = 0; c < COLS; ++c) {
            slots[r * COLS + c] = SDL_Rect{scale_x(56 + c * 148), scale_y(81 + r * 150), scale_x(143), scale_y(140)};
        }
    }
}

int InventoryLayout::scale_x(long long background_px) const {
    return static_cast<int>(floor_mul_div(background_px, scaled_w, background_w));
}

int InventoryLayout::scale_y(long long background_px) const {
    return static_cast<int>(floor_mul_div(background_px, scaled_h, background_h));
}

}  // namespace vd
