// Texts that float up from the player: where they are drawn, whatever position the server gave.
#include "gfx/raster.h"
#include "hud/floating_text.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace vd {
namespace {

constexpr SDL_Color GOLD{255, 210, 60, 255};

// A reward floats up from where the server put the player: a position far outside any map is drawn
// nowhere, and the sums of the drawing position stay inside int (a sanitizer build reports the
// overflow of an unpinned one).
TEST(FloatingText, APositionFarOutsideAnyMapIsDrawnNowhere) {
    struct Case {
        double x, y;
    };
    for (const Case c : {Case{1e300, 500}, Case{-1e300, 500}, Case{500, 1e300}, Case{500, -1e300}, Case{3e9, -3e9},
                         Case{-3e9, 3e9}}) {
        FloatingText text(c.x, c.y, "+5 gold", GOLD, 30);
        SurfacePtr world = create_surface(1920, 1080);
        fill_rect(world.get(), SDL_Rect{0, 0, 1920, 1080}, SDL_Color{0, 0, 0, 255});
        text.draw(world.get(), 100, 50);
        int drawn = 0;
        for (int y = 0; y < 1080; y += 3)
            for (int x = 0; x < 1920; x += 3) drawn += get_pixel(world.get(), x, y).r > 0;
        EXPECT_EQ(drawn, 0) << c.x << ", " << c.y;
    }
    // A position on the map is drawn, centred on x with its top at y.
    FloatingText near(600, 300, "+5 gold", GOLD, 30);
    SurfacePtr world = create_surface(1920, 1080);
    fill_rect(world.get(), SDL_Rect{0, 0, 1920, 1080}, SDL_Color{0, 0, 0, 255});
    near.draw(world.get(), 100, 50);
    int drawn = 0;
    for (int y = 250; y < 300; ++y)
        for (int x = 440; x < 560; ++x) drawn += get_pixel(world.get(), x, y).r > 100;
    EXPECT_GT(drawn, 20);
}

}  // namespace
}  // namespace vd
