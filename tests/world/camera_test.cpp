#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "world/camera.h"

namespace vd {
namespace {

constexpr int WIDE = 10000;
constexpr int TALL = 5000;

struct HorizontalCase {
    int map_width;
    double player_x;
    int expected_x;
};

TEST(Camera, HorizontalOffsetFollowsAtOnceWithinTheMap) {
    const HorizontalCase cases[] = {
        {WIDE, 500, 0},            // near the left edge the view stays at 0
        {WIDE, 2000, 1040},        // box's left edge at the view's centre
        {WIDE, 2000.9, 1040},      // truncated to whole pixels
        {WIDE, 9800, WIDE - 1920}, // stops at the right end
        {1920, 5000, 0},           // a map as wide as the view never scrolls
        {1200, 5000, 0},           // narrower than the view: 0 wins over the negative limit
        {1200, -300, 0},
    };
    for (const auto& c : cases) {
        Camera cam(c.map_width, TALL);
        cam.follow(c.player_x, 1000, 128);
        EXPECT_EQ(cam.offset.first, c.expected_x) << "map " << c.map_width << " x " << c.player_x;
    }
}

TEST(Camera, FirstUpdatePlacesVerticallyWithoutLagThenFollowsATenthPerFrame) {
    Camera cam(WIDE, TALL);
    cam.follow(3000, 2000 - 128, 128);  // feet at y 2000
    EXPECT_TRUE(cam.initialized);
    EXPECT_EQ(cam.offset.second, 1010);  // 2000 - 540 - 450

    cam.follow(3000, 2100 - 128, 128);  // the target jumps by 100
    EXPECT_EQ(cam.offset.second, 1020);
    cam.follow(3000, 2100 - 128, 128);
    EXPECT_EQ(cam.offset.second, 1029);
    cam.follow(3000, 2100 - 128, 128);
    EXPECT_EQ(cam.offset.second, 1037);  // 1029.0 + 8.1 -> 1037.1
    EXPECT_NEAR(cam.smoothed_y, 1037.1, 1e-9);
}

TEST(Camera, VerticalOffsetStaysBetweenZeroAnd450BelowTheMapBottom) {
    Camera low(WIDE, TALL);
    low.follow(3000, 100000, 128);  // far below the map
    EXPECT_EQ(low.offset.second, TALL - 630);

    Camera high(WIDE, TALL);
    high.follow(3000, -500, 128);  // above the map's top
    EXPECT_EQ(high.offset.second, 0);

    // The smoothed value keeps moving towards the target even while the offset is clamped.
    high.follow(3000, 4000, 128);
    EXPECT_EQ(high.offset.second, 0);  // -1362 + (3138 + 1362) * 0.1 = -912
    EXPECT_NEAR(high.smoothed_y, -912.0, 1e-9);
}

TEST(Camera, ShortMapKeepsTheViewAtTheTop) {
    Camera cam(WIDE, 600);  // max y = 600 - 1080 + 450 < 0
    cam.follow(3000, 400, 128);
    EXPECT_EQ(cam.offset.second, 0);
}

// A position from the server may be any double: the view still ends up inside the map.
TEST(Camera, PositionsFarOutsideAnyMapStayInsideIt) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double x, y;
        int expected_x, expected_y;
    };
    const Case cases[] = {
        {1e300, 1e300, WIDE - 1920, TALL - 630},
        {-1e300, -1e300, 0, 0},
        {inf, -inf, WIDE - 1920, 0},
        {std::nan(""), std::nan(""), 0, 0},
        {3e9, 3e9, WIDE - 1920, TALL - 630},  // just past int
    };
    for (const Case& c : cases) {
        Camera cam(WIDE, TALL);
        cam.follow(c.x, c.y, 128);
        cam.follow(c.x, c.y, 128);
        EXPECT_EQ(cam.offset.first, c.expected_x) << c.x;
        EXPECT_EQ(cam.offset.second, c.expected_y) << c.y;
    }
}

}  // namespace
}  // namespace vd
