#include "common/attack_geometry.h"

#include <gtest/gtest.h>

#include <limits>

namespace vd {
namespace {

struct HitboxCase {
    double x, y;
    const char* direction;
    double range;
    AttackRect expected;
};

TEST(AttackGeometry, HitboxFollowsFacingAndRange) {
    const HitboxCase cases[] = {
        {1000, 800, "right", 100, {1053, 800, 100, 128}},
        {1000, 800, "left", 100, {954, 800, 100, 128}},
        {1000, 800, "up", 100, {954, 800, 100, 128}},   // any facing but "right" counts as left
        {1000, 800, "right", 150, {1053, 800, 150, 128}},  // the right box grows away from the figure
        {1000, 800, "left", 150, {904, 800, 150, 128}},    // the left box grows away as well
        {1203.7, 895.2, "right", 100, {1256, 895, 100, 128}},  // fractions truncate
        {1203.7, 895.2, "left", 100, {1157, 895, 100, 128}},
        {0, 0, "left", 100, {-46, 0, 100, 128}},
        {-10.5, -3.7, "left", 100, {-56, -3, 100, 128}},  // towards zero, not down
        {1000, 800, "right", 0, {1053, 800, 0, 128}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(attack_hitbox(c.x, c.y, c.direction, c.range), c.expected)
            << c.x << "," << c.y << " " << c.direction << " r=" << c.range;
    }
}

TEST(AttackGeometry, LayoutChangesTheBox) {
    // A composite of 392 (no weapon sheets: 100 + 192 + 100) with a 192-pixel frame.
    FigureLayout layout{392, 128, 128, 100, 192};
    // left = 1000 - 132 = 868; L = 968; R = 1160.
    EXPECT_EQ(attack_hitbox(1000, 800, "right", 100, layout), (AttackRect{1070, 800, 100, 128}));
    EXPECT_EQ(attack_hitbox(1000, 800, "left", 100, layout), (AttackRect{958, 800, 100, 128}));
    // An odd difference rounds down: (401 - 128) / 2 = 136.
    FigureLayout odd{401, 128, 64, 100, 179};
    EXPECT_EQ(attack_hitbox(0, 0, "right", 10, odd), (AttackRect{53, 0, 10, 64}));
}

// Positions and the weapon's range come from the server: beyond int (or not a number) they are
// pinned, never undefined.
TEST(AttackGeometry, OutOfRangeNumbersArePinned) {
    constexpr int most = std::numeric_limits<int>::max();
    constexpr int least = std::numeric_limits<int>::min();
    const double huge = 1e300;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double x, y;
        const char* direction;
        double range;
        int left, top, width;
    };
    const Case cases[] = {
        {huge, -huge, "right", 100, most, least, 100},
        {nan, 5, "left", 100, 0, 5, 100},
        {1000, 800, "right", huge, 1053, 800, most},
        {1000, 800, "right", inf, 1053, 800, most},
        {1000, 800, "right", -huge, 1053, 800, least},
        {1000, 800, "right", nan, 1053, 800, 0},
        {1000, 800, "left", huge, least, 800, most},  // reaching that far left starts below int
        {1000, 800, "right", 3e9, 1053, 800, most},     // just past int
    };
    for (const Case& c : cases) {
        const AttackRect r = attack_hitbox(c.x, c.y, c.direction, c.range);
        EXPECT_EQ(r.x, c.left) << c.x << " " << c.direction << " " << c.range;
        EXPECT_EQ(r.y, c.top) << c.y;
        EXPECT_EQ(r.w, c.width) << c.range;
    }
}

struct OverlapCase {
    AttackRect a, b;
    bool overlap;
};

TEST(AttackGeometry, OverlapNeedsPositiveArea) {
    const AttackRect hit{1053, 800, 100, 128};
    const OverlapCase cases[] = {
        {hit, enemy_box(1152, 800), true},    // last column of the hitbox
        {hit, enemy_box(1153, 800), false},   // touches the right edge only
        {hit, enemy_box(1022, 800), true},     // its last column on the hitbox's first
        {hit, enemy_box(1021.9, 800), false},  // integer part of the position: touches the left edge
        {hit, enemy_box(1022.9, 800), true},
        {hit, enemy_box(1100, 768), false},   // top 32 above: bottom meets the top edge
        {hit, enemy_box(1100, 769), true},
        {hit, enemy_box(1100, 928), false},   // at the bottom of the box
        {hit, enemy_box(1100, 927), true},
        {AttackRect{1053, 800, 0, 128}, enemy_box(1053, 800), false},  // zero width never hits
        {AttackRect{0, 0, 10, 10}, AttackRect{2, 2, 3, 3}, true},      // containment
        {AttackRect{std::numeric_limits<int>::max() - 5, 0, 100, 10}, AttackRect{0, 0, 10, 10}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rects_overlap(c.a, c.b), c.overlap) << c.b.x << "," << c.b.y;
        EXPECT_EQ(rects_overlap(c.b, c.a), c.overlap) << "swapped " << c.b.x << "," << c.b.y;
    }
}

}  // namespace
}  // namespace vd
