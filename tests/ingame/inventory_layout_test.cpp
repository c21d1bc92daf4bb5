/*
 * Checks the two computations behind the inventory window's geometry without any window.
 * InventoryLayout scales a background picture to fit the screen, centres it and places the bag
 * slots relative to it. GearMask::find_regions finds, in a mask picture, the rectangle painted in
 * each key colour. Layouts are built from plain sizes, and masks are painted here with fill_rect
 * over opaque black. Expected rectangles are worked out by hand from the scale factor, so changing
 * the layout constants means recomputing them.
 */
#include "ingame/gear_mask.h"
#include "ingame/inventory_layout.h"
#include "ingame_fixture.h"

#include "gfx/raster.h"

#include <gtest/gtest.h>

namespace vd {
namespace {

// One expectation: screen and background sizes in; the placed background and the first and last
// slots out. Slot rects are relative to the background's top-left corner, not the screen.
struct LayoutCase {
    int screen_w, screen_h, bw, bh;
    SDL_Rect bg_rect;
    SDL_Rect slot0;
    SDL_Rect slot59;
};

TEST(InventoryLayout, ScalesAndCentresTheBackground) {
    // The scale is the smallest of 0.8 * screen_w / bw, 0.8 * screen_h / bh and 0.8, and leftover
    // space is halved to centre the picture. For 1920 by 1080 with 2000 by 1000 that is min(0.768,
    // 0.864, 0.8) = 0.768, giving 1536 by 768 at ((1920 - 1536) / 2, (1080 - 768) / 2) = (192,
    // 156). Slot corners are floored after scaling: 56 * 0.768 = 43.0 and 81 * 0.768 = 62.2 give
    // (43, 62).
    const LayoutCase cases[] = {
        // 2000 by 1000 on 1920 by 1080: s = 1536 / 2000
        {1920, 1080, 2000, 1000, {192, 156, 1536, 768}, {43, 62, 109, 107}, {1065, 638, 109, 107}},
        // 1280 by 720: s = 1024 / 2000
        {1280, 720, 2000, 1000, {128, 104, 1024, 512}, {28, 41, 73, 71}, {710, 425, 73, 71}},
        // 800 by 600: the width limits (640 / 2000)
        {800, 600, 2000, 1000, {80, 140, 640, 320}, {17, 25, 45, 44}, {444, 265, 45, 44}},
        // A small picture is never shown above 80 % of its own size.
        {1920, 1080, 1000, 500, {560, 340, 800, 400}, {44, 64, 114, 112}, {1110, 664, 114, 112}},
        // A tall screen: the height does not limit, the width does.
        {1080, 1920, 2000, 1000, {108, 744, 864, 432}, {24, 34, 61, 60}, {599, 358, 61, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen_w) + "x" + std::to_string(c.screen_h) + " with " +
                     std::to_string(c.bw) + "x" + std::to_string(c.bh));
        InventoryLayout layout(c.screen_w, c.screen_h, c.bw, c.bh);
        EXPECT_EQ(layout.bg_rect.x, c.bg_rect.x);
        EXPECT_EQ(layout.bg_rect.y, c.bg_rect.y);
        EXPECT_EQ(layout.scaled_w, c.bg_rect.w);
        EXPECT_EQ(layout.scaled_h, c.bg_rect.h);
        const SDL_Rect& s0 = layout.slots[0];
        // With ten slots a row, slot 59 is row 5, column 9: 56 + 9 * 148 = 1388 and 81 + 5 * 150 =
        // 831, which scale and floor to (1065, 638).
        const SDL_Rect& s59 = layout.slots[59];
        EXPECT_EQ((std::array{s0.x, s0.y, s0.w, s0.h}), (std::array{c.slot0.x, c.slot0.y, c.slot0.w, c.slot0.h}));
        EXPECT_EQ((std::array{s59.x, s59.y, s59.w, s59.h}),
                  (std::array{c.slot59.x, c.slot59.y, c.slot59.w, c.slot59.h}));
    }
}

TEST(InventoryLayout, SlotsRunRowByRowWithGaps) {
    InventoryLayout layout(1920, 1080, 2000, 1000);
    // slot 14 is row 1, column 4: (56 + 4 * 148, 81 + 150) scaled
    EXPECT_EQ(layout.slots[14].x, 497);  // floor(648 * 0.768)
    EXPECT_EQ(layout.slots[14].y, 177);  // floor(231 * 0.768)
    // The gap between slot 0 and slot 1 holds no slot.
    const SDL_Point gap{layout.slots[0].x + layout.slots[0].w + 1, layout.slots[0].y + 10};
    // Every slot is tried, so a layout whose slots touched or overlapped across the gap would fail
    // here.
    for (const SDL_Rect& r : layout.slots) EXPECT_FALSE(SDL_PointInRect(&gap, &r));
}

// ---- gear mask ----

SurfacePtr mask_of(int w, int h) { return testing::flat(w, h, SDL_Color{0, 0, 0, 255}); }
void paint(SurfacePtr& s, SDL_Rect r, SDL_Color c) { fill_rect(s.get(), r, c); }

// The staircase has 20 pixels against the block's 100, but its box covers 400 square pixels
// against 100, so box area decides, not pixel count. Its pixels touch only at corners, so it
// counts as one group only when diagonal neighbours join.
TEST(GearMask, LargestBoundingBoxOfEightConnectedGroupsWins) {
    testing::media_up();
    const SDL_Color green{0, 255, 0, 255};
    SurfacePtr mask = mask_of(100, 60);
    paint(mask, {2, 2, 10, 10}, green);  // 100 pixels, box 10 by 10
    // A diagonal staircase: few pixels, joined only corner to corner, box 20 by 20.
    for (int i = 0; i < 20; ++i) paint(mask, {40 + i, 30 + i, 1, 1}, green);
    // The result holds one optional rectangle per key colour, in the order the keys were given.
    auto regions = GearMask::find_regions(mask.get(), {green});
    ASSERT_TRUE(regions[0].has_value());
    EXPECT_EQ(regions[0]->x, 40);
    EXPECT_EQ(regions[0]->y, 30);
    EXPECT_EQ(regions[0]->w, 20);
    EXPECT_EQ(regions[0]->h, 20);
}

// A pixel matches when red, green and blue each differ from the key by less than 10. So 9 off
// everywhere matches, 10 off in a single channel does not, and alpha is never compared.
TEST(GearMask, ColourDistanceBelowTenPerChannelAlphaIgnored) {
    testing::media_up();
    const SDL_Color key{255, 128, 0, 255};
    struct Case {
        SDL_Color painted;
        bool matches;
    } cases[] = {
        {{255, 128, 0, 255}, true},  {{246, 137, 9, 255}, true},   // 9 off in every channel
        {{245, 128, 0, 255}, false}, {{255, 138, 0, 255}, false},  // 10 off in one channel
        {{255, 128, 10, 255}, false}, {{255, 128, 0, 0}, true},    // fully transparent still counts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.painted.r) + "," + std::to_string(c.painted.g) + "," +
                     std::to_string(c.painted.b) + "," + std::to_string(c.painted.a));
        SurfacePtr mask = mask_of(40, 40);
        paint(mask, {5, 6, 7, 8}, c.painted);
        auto regions = GearMask::find_regions(mask.get(), {key});
        // A key that matched nothing still has an entry, an empty one, so the result lines up with
        // the keys.
        ASSERT_EQ(regions.size(), 1u);
        EXPECT_EQ(regions[0].has_value(), c.matches);
        if (c.matches && regions[0]) {
            EXPECT_EQ((std::array{regions[0]->x, regions[0]->y, regions[0]->w, regions[0]->h}), (std::array{5, 6, 7, 8}));
        }
    }
}

TEST(GearMask, EachKeyFindsItsOwnRegionAndAbsentKeysNone) {
    testing::media_up();
    SurfacePtr mask = mask_of(200, 100);
    paint(mask, {10, 10, 30, 20}, {255, 0, 0, 255});
    paint(mask, {100, 50, 40, 40}, {0, 0, 255, 255});
    auto regions = GearMask::find_regions(mask.get(), {{0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}});
    ASSERT_EQ(regions.size(), 3u);
    ASSERT_TRUE(regions[0] && regions[2]);
    EXPECT_EQ(regions[0]->x, 100);
    EXPECT_EQ(regions[0]->w, 40);
    // Green is painted nowhere, so its entry is empty, while the keys on either side still find
    // their rectangles.
    EXPECT_FALSE(regions[1]);
    EXPECT_EQ(regions[2]->x, 10);
    EXPECT_EQ(regions[2]->h, 20);
}

TEST(GearMask, SmoothScaledEdgesFallOutsideTheRegion) {
    testing::media_up();
    SurfacePtr mask = mask_of(100, 100);
    paint(mask, {20, 20, 40, 40}, {255, 255, 0, 255});
    // Halving with smoothing blends the square's border with the black around it. Those blended
    // pixels must not match, so the region may lose up to two pixels of width but may never reach
    // past (30, 30).
    SurfacePtr half = smooth_scale(mask.get(), 50, 50);
    auto regions = GearMask::find_regions(half.get(), {{255, 255, 0, 255}});
    ASSERT_TRUE(regions[0]);
    // The painted square is 20 by 20 at (10, 10) after scaling; blended edge pixels are not part of it.
    EXPECT_GE(regions[0]->x, 10);
    EXPECT_GE(regions[0]->y, 10);
    EXPECT_LE(regions[0]->x + regions[0]->w, 30);
    EXPECT_LE(regions[0]->y + regions[0]->h, 30);
    EXPECT_GE(regions[0]->w, 18);
}

}  // namespace
}  // namespace vd
