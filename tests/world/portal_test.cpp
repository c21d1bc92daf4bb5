#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <optional>

#include "gfx/raster.h"
#include "gfx/surface.h"
#include "world/portal.h"
#include "world/portal_manager.h"

namespace vd {
namespace {

// A painted disc at (x, y) that leads nowhere.
PortalEntry disc(double x, double y, double radius) { return PortalEntry{x, y, radius}; }

// Horizontal extent [first, last] of the pixels in row y whose alpha is non-zero; nothing if none.
std::optional<std::pair<int, int>> row_extent(const SDL_Surface* s, int y) {
    std::optional<std::pair<int, int>> out;
    for (int x = 0; x < s->w; ++x) {
        if (get_pixel(s, x, y).a == 0) continue;
        if (!out) out = std::make_pair(x, x);
        out->second = x;
    }
    return out;
}

bool any_drawn(const SDL_Surface* s) {
    for (int y = 0; y < s->h; ++y)
        if (row_extent(s, y)) return true;
    return false;
}

TEST(Portal, DiscIsClearAtTheCentreAndGreyAtTheRim) {
    SurfacePtr disc = Portal::make_disc(60, 25, 255);
    ASSERT_TRUE(disc);
    EXPECT_EQ(disc->w, 120);
    EXPECT_EQ(disc->h, 120);
    const SDL_Color centre = get_pixel(disc.get(), 60, 60);  // distance ~0.7: smallest disc
    EXPECT_EQ(centre.r, 0);
    EXPECT_EQ(centre.a, 4);  // floor(255 * 1/60)
    const SDL_Color rim = get_pixel(disc.get(), 0, 60);  // distance 59.5: disc of radius 60
    EXPECT_EQ(rim.r, 25);
    EXPECT_EQ(rim.g, 25);
    EXPECT_EQ(rim.a, 255);
    const SDL_Color halfway = get_pixel(disc.get(), 30, 60);  // distance 29.5: disc 30, t = 0.5
    EXPECT_EQ(halfway.r, 12);
    EXPECT_EQ(halfway.a, 127);
    EXPECT_EQ(get_pixel(disc.get(), 0, 0).a, 0);  // corner outside every disc

    SurfacePtr faded = Portal::make_disc(60, 25, 100);
    EXPECT_EQ(get_pixel(faded.get(), 0, 60).a, 100);
    EXPECT_EQ(get_pixel(faded.get(), 30, 60).a, 50);
}

TEST(Portal, GreyLevelPulsesBetween20And30) {
    EXPECT_EQ(Portal::grey_level(0.0), 25);
    const double pi = 3.14159265358979323846;
    EXPECT_EQ(Portal::grey_level(pi / 3.0), 30);  // sin(pi / 2) = 1
    for (double t = 0.0; t < 10.0; t += 0.01) {
        const int g = Portal::grey_level(t);
        EXPECT_GE(g, 20);
        EXPECT_LE(g, 30);
    }
}

TEST(Portal, DrawCentresOnThePositionAndAdvancesTime) {
    Portal renderer(1920, 1080);
    SurfacePtr target = create_surface(400, 300);
    renderer.draw(target.get(), 200, 150, 60, 0.0, 255);
    EXPECT_DOUBLE_EQ(renderer.time, 0.0);
    const auto extent = row_extent(target.get(), 150);
    ASSERT_TRUE(extent);
    EXPECT_EQ(extent->first, 140);
    EXPECT_EQ(extent->second, 259);  // 120 pixels across
    EXPECT_FALSE(row_extent(target.get(), 89));
    EXPECT_TRUE(row_extent(target.get(), 90));

    renderer.draw(target.get(), 200, 150, 60, 0.25, 255);
    EXPECT_DOUBLE_EQ(renderer.time, 0.25);
}

// The portal a renderer paints: the disc made afresh for that moment, turned, centred at (150, 150)
// of a 300 by 300 surface.
SurfacePtr fresh_portal(double time, int radius, int alpha) {
    SurfacePtr disc = Portal::make_disc(radius, Portal::grey_level(time), alpha);
    const double angle = std::fmod(30.0 * time, 360.0);
    SurfacePtr turned = angle == 0.0 ? std::move(disc) : rotate(disc.get(), angle);
    SurfacePtr expected = create_surface(300, 300);
    blit(turned.get(), expected.get(), 150 - turned->w / 2, 150 - turned->h / 2);
    return expected;
}

long long differing_pixels(const SDL_Surface* a, const SDL_Surface* b) {
    long long differing = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) {
            const SDL_Color p = get_pixel(a, x, y);
            const SDL_Color q = get_pixel(b, x, y);
            differing += p.r != q.r || p.g != q.g || p.b != q.b || p.a != q.a;
        }
    return differing;
}

// Frame after frame, as the disc turns and its grey pulses (and the radius and alpha change once),
// one renderer paints two portals of different sizes, as a map's portals are painted: each is the
// disc made afresh for its moment and turned; nothing kept shows a stale or another's picture.
TEST(Portal, EachFrameShowsTheDiscOfItsMoment) {
    Portal renderer(1920, 1080);
    struct Frame {
        double dt;
        int radius, alpha;
    };
    // The first frame is unturned; 0.1 s steps cross grey levels; a step of 0 s draws the same moment.
    const Frame frames[] = {{0.0, 60, 255},  {0.1, 60, 255}, {0.1, 60, 255}, {0.35, 60, 255}, {0.1, 30, 255},
                            {0.1, 30, 120}, {0.0, 30, 120}, {0.7, 60, 255}, {0.0, 60, 255},  {0.1, 60, 255}};
    double time = 0.0;
    for (std::size_t i = 0; i < std::size(frames); ++i) {
        const Frame& f = frames[i];
        SurfacePtr other = create_surface(300, 300);
        renderer.draw(other.get(), 150, 150, f.radius + 7, 0.0, f.alpha);  // the clock stays
        EXPECT_EQ(differing_pixels(fresh_portal(time, f.radius + 7, f.alpha).get(), other.get()), 0)
            << "the other portal, frame " << i;
        time += f.dt;
        SurfacePtr shown = create_surface(300, 300);
        renderer.draw(shown.get(), 150, 150, f.radius, f.dt, f.alpha);
        EXPECT_EQ(differing_pixels(fresh_portal(time, f.radius, f.alpha).get(), shown.get()), 0)
            << "frame " << i << ", time " << time;
        EXPECT_TRUE(any_drawn(shown.get())) << "frame " << i;
    }
}

TEST(Portal, ZeroRadiusDrawsNothing) {
    Portal renderer(1920, 1080);
    SurfacePtr target = create_surface(100, 100);
    renderer.draw(target.get(), 50, 50, 0, 0.0, 255);
    renderer.draw(target.get(), 50, 50, -4, 0.0, 255);
    EXPECT_FALSE(any_drawn(target.get()));
}

struct AlphaStep {
    double timer;
    std::optional<int> alpha;
};

TEST(PortalManager, FadeInStepsFromFiveToFifteenSeconds) {
    const AlphaStep steps[] = {{0.0, std::nullopt}, {4.9, std::nullopt}, {5.0, 0},   {7.5, 63},
                               {10.0, 127},         {14.99, 254},        {15.0, 255}, {60.0, 255}};
    for (const auto& step : steps) {
        PortalManager manager(Portal(1920, 1080), {disc(1000, 500, 0.2)});
        manager.update(step.timer);
        EXPECT_EQ(manager.current_alpha(), step.alpha) << "timer " << step.timer;
    }
}

TEST(PortalManager, TimerSumsFrameTimes) {
    PortalManager manager(Portal(1920, 1080), {});
    for (int i = 0; i < 300; ++i) manager.update(1.0 / 60.0);
    EXPECT_NEAR(manager.timer, 5.0, 1e-9);
}

TEST(PortalManager, HiddenBeforeFiveSecondsThenDrawnAtTheCameraOffset) {
    PortalManager manager(Portal(1920, 1080), {disc(1000, 300, 0.2), disc(1400, 300, 0.1)});
    SurfacePtr target = create_surface(1920, 1080);

    manager.update(4.9);
    manager.draw(target.get(), 200, 0);
    EXPECT_FALSE(any_drawn(target.get()));

    manager.update(10.1);  // 15 s: fully faded in
    manager.draw(target.get(), 200, 0);
    // World x 1000 with camera x 200: centred at screen x 800, 60 px radius (0.2 * 300).
    const auto first = row_extent(target.get(), 300);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->first, 740);
    EXPECT_EQ(get_pixel(target.get(), 740, 300).a, 255);
    // Both portals fade in together: the second (radius 30) is at screen x 1200.
    EXPECT_EQ(get_pixel(target.get(), 1170, 300).a, 255);
    EXPECT_EQ(get_pixel(target.get(), 1169, 300).a, 0);
    EXPECT_EQ(get_pixel(target.get(), 1229, 300).a, 255);
    EXPECT_EQ(get_pixel(target.get(), 1230, 300).a, 0);
    // The renderer's clock never moves during play.
    EXPECT_DOUBLE_EQ(manager.renderer.time, 0.0);
}

TEST(PortalManager, DrawnRadiusIsThreeHundredTimesTheFraction) {
    EXPECT_EQ(PortalManager::drawn_radius(disc(0, 0, 0.2)), 60);
    EXPECT_EQ(PortalManager::drawn_radius(disc(0, 0, 0.5)), 150);
    EXPECT_EQ(PortalManager::drawn_radius(disc(0, 0, 0.001)), 0);
    EXPECT_EQ(PortalManager::drawn_radius(disc(0, 0, -1)), -300);
}

}  // namespace
}  // namespace vd
