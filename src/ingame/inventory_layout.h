#pragma once
// Where the inventory window sits on a screen: its scale, its rectangle and its 60 bag slots.
// Everything is worked out in whole numbers so that a size never lands one pixel short.
#include <SDL.h>

#include <array>

namespace vd {

class InventoryLayout {
public:
    static constexpr int ROWS = 6;
    static constexpr int COLS = 10;
    static constexpr int SLOT_COUNT = ROWS * COLS;

    // The background of bw by bh pixels on a screen of W by H: scaled by the largest factor that
    // keeps it within 80 % of the screen in both directions and at most 80 % of its own size,
    // centred on the screen.
    InventoryLayout(int screen_w, int screen_h, int background_w, int background_h);

    int screen_w = 0, screen_h = 0;
    int background_w = 0, background_h = 0;
    int scaled_w = 0, scaled_h = 0;
    SDL_Rect bg_rect{0, 0, 0, 0};                 // on the screen
    std::array<SDL_Rect, SLOT_COUNT> slots{};     // relative to bg_rect's corner, index = row * 10 + column

    // A length in background pixels along x (y), scaled and rounded down.
    int scale_x(long long background_px) const;
    int scale_y(long long background_px) const;
};

}  // namespace vd
