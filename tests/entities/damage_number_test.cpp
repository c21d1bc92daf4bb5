/*
 * Tests DamageNumber, a floating hit value. The constructor sets text, colour, font and a
 * horizontal speed, and update moves it and reports whether it is still alive. Opacity fades with
 * age, and draw places the text relative to the camera offset.
 */
#include "entities/damage_number.h"
#include "entity_test_support.h"
#include "gfx/raster.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vd {
namespace {

TEST(DamageNumber, TextColourAndSize) {
    test::ensure_media();
    struct Case {
        double damage;
        bool is_player;
        const char* text;
        SDL_Color colour;
    };
    // Text truncates toward zero, so 12.7 gives 12 and -3.7 gives -3. Player damage gets a leading
    // minus and a reddish colour, 1e300 is capped at 10^15, and NaN shows 0.
    const Case cases[] = {
        {12.7, true, "-12", {255, 100, 100, 255}}, {40, false, "40", {255, 255, 255, 255}},
        {0.9, false, "0", {255, 255, 255, 255}},   {99.99, true, "-99", {255, 100, 100, 255}},
        {-3.7, false, "-3", {255, 255, 255, 255}}, {1e300, false, "1000000000000000", {255, 255, 255, 255}},
        {NAN, false, "0", {255, 255, 255, 255}},
    };
    for (const auto& c : cases) {
        DamageNumber n(100, 200, c.damage, c.is_player);
        EXPECT_EQ(n.text(), c.text) << c.damage;
        EXPECT_TRUE(test::same_colour(n.color, c.colour)) << c.damage;
        EXPECT_EQ(n.font_size, 32);
        EXPECT_TRUE(n.font.valid());
        EXPECT_GE(n.velocity_x, -10.0);
        EXPECT_LE(n.velocity_x, 10.0);
    }
}

TEST(DamageNumber, MotionSlowsPerUpdateAndExpiresAtItsLifetime) {
    test::ensure_media();
    // A first 0.1 s step moves y from 200 to 195, so the rise starts at 50 px/s. After moving,
    // both speeds are scaled by 0.95 (-50 to -47.5, 8 to 7.6), and the next step rises 4.75.
    DamageNumber n(100, 200, 5);
    n.velocity_x = 8;
    EXPECT_TRUE(n.update(0.1));
    EXPECT_DOUBLE_EQ(n.age, 0.1);
    EXPECT_DOUBLE_EQ(n.y, 195);
    EXPECT_DOUBLE_EQ(n.x, 100.8);
    EXPECT_DOUBLE_EQ(n.velocity_y, -47.5);
    EXPECT_DOUBLE_EQ(n.velocity_x, 7.6);
    EXPECT_TRUE(n.update(0.1));
    EXPECT_DOUBLE_EQ(n.y, 195 - 4.75);

    // At 60 frames per second it lives 90 updates and rises about 16.5 pixels.
    DamageNumber sixty(0, 0, 5);
    // Counting starts at 1 to include the final call that returns false. 90 steps of 1/60 s reach
    // the 1.5 s lifetime, and the rise sums to 50/60 * (1 - 0.95^90) / 0.05, about 16.5.
    int updates = 1;
    while (sixty.update(1.0 / 60)) ++updates;
    EXPECT_NEAR(updates, 90, 1);
    EXPECT_NEAR(sixty.y, -16.5, 0.2);

    DamageNumber once(0, 0, 5);
    EXPECT_FALSE(once.update(1.5)) << "one step of 1.5 s expires it";
}

TEST(DamageNumber, OpacityFadesLinearly) {
    test::ensure_media();
    DamageNumber n(0, 0, 5);
    // Opacity is 255 * (1 - age / 1.5), truncated and held at 0. Age 0.75 gives 127.5, shown as
    // 127, and 1.4 gives 17.
    const std::pair<double, int> cases[] = {{0, 255}, {0.75, 127}, {1.4, 17}, {1.5, 0}, {3.0, 0}};
    for (const auto& [age, opacity] : cases) {
        n.age = age;
        EXPECT_EQ(n.opacity(), opacity) << age;
    }
}

TEST(DamageNumber, DrawnCentredOnXWithItsTopAtY) {
    test::ensure_media();
    DamageNumber n(200, 100, 88);
    auto [w, h] = n.font.size("88");
    auto surface = test::blank_surface();
    n.draw(surface.get(), 50, 40);
    // The text box: left = 200 - 50 - w / 2, top = 60.
    const int left = 150 - w / 2;
    // This finds the bounding box and peak alpha of the non-transparent pixels, which must all
    // fall inside the w by h text box.
    int min_x = 1000, max_x = -1, min_y = 1000, max_y = -1, max_alpha = 0;
    for (int yy = 0; yy < surface->h; ++yy)
        for (int xx = 0; xx < surface->w; ++xx) {
            SDL_Color c = get_pixel(surface.get(), xx, yy);
            if (c.a == 0) continue;
            min_x = std::min(min_x, xx), max_x = std::max(max_x, xx);
            min_y = std::min(min_y, yy), max_y = std::max(max_y, yy);
            max_alpha = std::max<int>(max_alpha, c.a);
        }
    ASSERT_GE(max_x, 0) << "something was drawn";
    EXPECT_GE(min_x, left);
    EXPECT_LE(max_x, left + w - 1);
    EXPECT_GE(min_y, 60);
    EXPECT_LE(max_y, 60 + h - 1);
    EXPECT_EQ(max_alpha, 255) << "drawn before its first update, it is fully opaque";

    // Half-way through its life the same text is drawn at about half opacity.
    auto faded = test::blank_surface();
    n.age = 0.75;
    n.draw(faded.get(), 50, 40);
    int faded_alpha = 0;
    for (int yy = 0; yy < faded->h; ++yy)
        for (int xx = 0; xx < faded->w; ++xx) faded_alpha = std::max<int>(faded_alpha, get_pixel(faded.get(), xx, yy).a);
    EXPECT_NEAR(faded_alpha, 127, 2);
}

}  // namespace
}  // namespace vd
