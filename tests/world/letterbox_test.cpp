#include <gtest/gtest.h>

#include "world/letterbox.h"

namespace vd {
namespace {

struct LetterboxCase {
    int w, h;
    int scaled_w, scaled_h, off_x, off_y;
};

TEST(Letterbox, TableOfWindowSizes) {
    const LetterboxCase cases[] = {
        {800, 600, 800, 450, 0, 75},      {1024, 768, 1024, 576, 0, 96},
        {1280, 720, 1280, 720, 0, 0},     {1920, 1080, 1920, 1080, 0, 0},
        {2560, 1440, 2560, 1440, 0, 0},   {2560, 1080, 1920, 1080, 320, 0},
        {1366, 768, 1365, 768, 0, 0},     // slightly wider: width truncated, (1366-1365)/2 = 0
        {1921, 1080, 1920, 1080, 0, 0},   {1000, 1000, 1000, 562, 0, 219},
        {3440, 1440, 2560, 1440, 440, 0},
    };
    for (const auto& c : cases) {
        const Letterbox box = Letterbox::for_window(c.w, c.h);
        EXPECT_EQ(box.scaled_width, c.scaled_w) << c.w << "x" << c.h;
        EXPECT_EQ(box.scaled_height, c.scaled_h) << c.w << "x" << c.h;
        EXPECT_EQ(box.x_offset, c.off_x) << c.w << "x" << c.h;
        EXPECT_EQ(box.y_offset, c.off_y) << c.w << "x" << c.h;
    }
}

TEST(Letterbox, PointerMapsToVirtualPixelsIncludingTheBlackBars) {
    const Letterbox box = Letterbox::for_window(800, 600);
    // The band's top-left and bottom-right corners.
    EXPECT_EQ(box.window_to_virtual(0, 75), std::make_pair(0, 0));
    EXPECT_EQ(box.window_to_virtual(799, 524), std::make_pair(1917, 1077));
    // A click in the lower black bar lands below the world surface (y > 1079).
    const auto lower = box.window_to_virtual(400, 560);
    EXPECT_EQ(lower.first, 960);
    EXPECT_EQ(lower.second, 1164);  // (560 - 75) * 1080 / 450
    EXPECT_GT(box.window_to_virtual(400, 525).second, 1079);
    // The upper bar gives a negative y, truncated towards zero.
    EXPECT_EQ(box.window_to_virtual(400, 10).second, -156);  // -65 * 2.4

    const Letterbox wide = Letterbox::for_window(2560, 1080);
    EXPECT_EQ(wide.window_to_virtual(320, 0), std::make_pair(0, 0));
    EXPECT_LT(wide.window_to_virtual(100, 500).first, 0);
}

}  // namespace
}  // namespace vd
