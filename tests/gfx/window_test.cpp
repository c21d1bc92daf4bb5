/*
 * Checks how the window picks between presenting through an SDL renderer and through the window
 * framebuffer: a table of renderer descriptions judged as GPU or not, the configured choice and
 * its line under SDL's dummy driver, and what each path does with a world picture handed over for
 * scaling.
 */
#include "gfx/window.h"

#include "common/print_line.h"
#include "core/config.h"
#include "gfx/media.h"
#include "gfx/raster.h"
#include "support/loopback_server.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace vd {
namespace {

// A renderer counts only when it is accelerated and, for GL names, its GL string names real
// hardware: the software rasterizers and an empty GL string are refused, while direct3d11 and
// metal need no GL string.
TEST(PresentPath, OnlyARendererThatDrawsOnAGpuCounts) {
    struct Case {
        const char* name;
        bool accelerated;
        const char* gl;
        bool gpu;
    };
    const Case cases[] = {
        {"opengl", true, "NVIDIA GeForce GTX 1060/PCIe/SSE2", true},
        {"opengles2", true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", true},
        {"opengl", true, "llvmpipe (LLVM 15.0.6, 256 bits)", false},
        {"opengl", true, "softpipe", false},
        {"opengl", true, "Software Rasterizer", false},
        {"opengl", true, "", false},  // a GL renderer that does not say what it is
        {"opengl", false, "AMD Radeon", false},
        {"direct3d11", true, "", true},
        {"metal", true, "", true},
        {"software", false, "", false},
        {"software", true, "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Window::is_gpu_renderer(c.name, c.accelerated, c.gl), c.gpu) << c.name << " / " << c.gl;
}

class WindowPaths : public ::testing::Test {
protected:
    void SetUp() override {
        // Overwrite flag 0: a video or audio driver already chosen in the environment is kept.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        media_ = std::make_unique<MediaLayer>();
        // Every case writes PRESENT_PATH into the global config, so it is saved here and restored
        // in TearDown before the media layer goes.
        saved_ = config();
    }
    void TearDown() override {
        config() = saved_;
        media_.reset();
    }
    std::unique_ptr<MediaLayer> media_;
    Config saved_;
};

// The configured path and the line that names it; without a display "auto" takes the
// framebuffer, and the line is not printed (it is, once, on a display).
TEST_F(WindowPaths, ConfigurationChoosesThePath) {
    struct Case {
        std::string setting;
        Window::Path path;
        std::string line;
    };
    const Case cases[] = {
        {"auto", Window::Path::framebuffer, "[Window] Frames go through the window framebuffer (no display (dummy))"},
        {"framebuffer", Window::Path::framebuffer, "[Window] Frames go through the window framebuffer"},
        {"renderer", Window::Path::renderer, "[Window] Frames go through the renderer: software"},
        {"Renderer", Window::Path::renderer, "[Window] Frames go through the renderer: software"},
    };
    // The last case shows the setting is matched without regard to letter case.
    for (const auto& [setting, path, line] : cases) {
        config().PRESENT_PATH = setting;
        test::LineCapture lines;
        Window window(320, 200, false, "paths");
        EXPECT_EQ(window.path(), path) << setting;
        // A new mode must keep the chosen path and hand back a surface of the new size.
        window.set_mode(400, 300, false);
        EXPECT_EQ(window.path(), path) << setting << ": a new mode keeps the path";
        ASSERT_NE(window.surface(), nullptr);
        EXPECT_EQ(window.surface()->w, 400);
        EXPECT_EQ(window.surface()->h, 300);
        EXPECT_EQ(window.path_line(), line);
        // Under the dummy driver path_line still names the path, but nothing starting with it is
        // printed.
        EXPECT_EQ(lines.count_prefix("[Window] "), 0u) << setting;
    }
}

SDL_Color shown_at(SDL_Renderer* renderer, int x, int y) {
    Uint32 pixel = 0;
    SDL_Rect one{x, y, 1, 1};
    EXPECT_EQ(SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4), 0) << SDL_GetError();
    // Red, green and blue come from bits 16 to 23, 8 to 15 and 0 to 7 of the ARGB8888 pixel; alpha
    // is set to 255, and same() ignores it.
    return SDL_Color{static_cast<Uint8>(pixel >> 16), static_cast<Uint8>(pixel >> 8), static_cast<Uint8>(pixel), 255};
}

bool same(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// Through a renderer: the surface is the window's size and reaches the screen on present; a world
// picture handed over whole is scaled into its box with black bars around.
TEST_F(WindowPaths, RendererShowsTheSurfaceAndScalesAWorldIntoItsBox) {
    config().PRESENT_PATH = "renderer";
    Window window(400, 300, false, "renderer");
    ASSERT_EQ(window.path(), Window::Path::renderer);
    SDL_Renderer* renderer = SDL_GetRenderer(window.get());
    ASSERT_NE(renderer, nullptr);

    SDL_Surface* screen = window.surface();
    ASSERT_NE(screen, nullptr);
    fill_rect(screen, SDL_Rect{0, 0, 400, 300}, SDL_Color{10, 20, 30, 255});
    fill_rect(screen, SDL_Rect{100, 100, 50, 50}, SDL_Color{200, 100, 0, 255});
    window.present();
    EXPECT_TRUE(same(shown_at(renderer, 5, 5), SDL_Color{10, 20, 30, 255}));
    EXPECT_TRUE(same(shown_at(renderer, 120, 120), SDL_Color{200, 100, 0, 255}));

    // A 192x108 world, left half red and right half blue, into a 400x225 box 37 pixels down.
    SurfacePtr world = create_surface(192, 108);
    fill_rect(world.get(), SDL_Rect{0, 0, 96, 108}, SDL_Color{255, 0, 0, 255});
    fill_rect(world.get(), SDL_Rect{96, 0, 96, 108}, SDL_Color{0, 0, 255, 255});
    // Both 192x108 and 400x225 are 16:9, so the picture fills the box: rows 37 to 261, leaving
    // bars of 37 rows above and 38 below, with columns below 200 red.
    ASSERT_TRUE(window.present_scaled(world.get(), SDL_Rect{0, 37, 400, 225}));
    EXPECT_TRUE(same(shown_at(renderer, 200, 10), SDL_Color{0, 0, 0, 255})) << "the bar above";
    EXPECT_TRUE(same(shown_at(renderer, 200, 290), SDL_Color{0, 0, 0, 255})) << "the bar below";
    EXPECT_TRUE(same(shown_at(renderer, 50, 150), SDL_Color{255, 0, 0, 255}));
    EXPECT_TRUE(same(shown_at(renderer, 350, 150), SDL_Color{0, 0, 255, 255}));
}

TEST_F(WindowPaths, FramebufferLeavesScalingToTheCaller) {
    config().PRESENT_PATH = "framebuffer";
    Window window(400, 300, false, "framebuffer");
    SurfacePtr world = create_surface(192, 108);
    EXPECT_FALSE(window.present_scaled(world.get(), SDL_Rect{0, 37, 400, 225}));
    // On this path no SDL renderer is attached to the window at all.
    EXPECT_EQ(SDL_GetRenderer(window.get()), nullptr);
}

}  // namespace
}  // namespace vd
