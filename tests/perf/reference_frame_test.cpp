// The fast drawing paths give exactly the picture of the straightforward ones: every tile blitted
// one by one without culling, the window filled black and the world surface scaled into it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../../bench/reference_scene.h"
#include "common/print_line.h"
#include "common/tmx_map.h"
#include "core/config.h"
#include "entities/enemy_sheet_cache.h"
#include "gfx/media.h"
#include "gfx/window.h"
#include "world/letterbox_scaler.h"
#include "world/map_renderer.h"
#include "world/portal_manager.h"

namespace vd {
namespace {

namespace scene = reference_scene;

void ensure_media() {
    static std::unique_ptr<MediaLayer> media = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        return std::make_unique<MediaLayer>();
    }();
    (void)media;
}

void quiet(std::string_view, void*) {}

Uint32 rgb_at(const SDL_Surface* s, int x, int y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                      static_cast<std::ptrdiff_t>(y) * s->pitch);
    return row[x] & 0x00FFFFFFu;  // the colour; the window ignores the fourth byte
}

// The number of pixels whose colour differs, and the first of them in the message.
::testing::AssertionResult same_picture(const SDL_Surface* expected, const SDL_Surface* actual) {
    if (expected->w != actual->w || expected->h != actual->h) return ::testing::AssertionFailure() << "sizes differ";
    long long differing = 0;
    std::string first;
    for (int y = 0; y < expected->h; ++y)
        for (int x = 0; x < expected->w; ++x)
            if (rgb_at(expected, x, y) != rgb_at(actual, x, y)) {
                if (differing++ == 0)
                    first = "first at (" + std::to_string(x) + ", " + std::to_string(y) + "): expected " +
                            std::to_string(rgb_at(expected, x, y)) + ", got " + std::to_string(rgb_at(actual, x, y));
            }
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " pixels differ; " << first;
}

// Every cell of every visible layer, blitted one by one, none skipped.
void draw_every_tile(const TmxMap& map, const MapRenderer& renderer, SDL_Surface* target, int cam_x, int cam_y) {
    for (const TmxLayer* layer : map.visible_tile_layers())
        for (int r = 0; r < layer->height; ++r)
            for (int c = 0; c < layer->width; ++c) {
                const std::uint32_t raw = layer->cells[static_cast<std::size_t>(r * layer->width + c)];
                const SDL_Surface* tile = renderer.tile_image(raw);
                if (!tile) continue;
                SDL_Rect at{c * map.tilewidth - cam_x, r * map.tileheight - cam_y, 0, 0};
                SDL_BlitSurface(const_cast<SDL_Surface*>(tile), nullptr, target, &at);
            }
}

SurfacePtr backdrop_copy() {
    SurfacePtr s = scene::backdrop_image();
    return s;
}

class ReferenceFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensure_media();
        set_line_sink(&quiet, nullptr);
        tree = std::make_unique<scene::Tree>();
        EnemySheetCache::instance().clear();
    }
    void TearDown() override {
        EnemySheetCache::instance().clear();
        tree.reset();
        set_line_sink(nullptr, nullptr);
    }
    std::unique_ptr<scene::Tree> tree;
};

// The chunked tile layers against the tiles one by one, over the opaque backdrop and over a
// transparent surface, from cameras on chunk edges, between them, and partly off the map; onto the
// world surface and onto a window's XRGB surface; with the backdrop already drawn, or handed to the
// renderer as the picture under the map while the target holds last frame's leftovers.
TEST_F(ReferenceFrameTest, ChunkedTileLayersDrawTheSamePictureAsEveryTile) {
    const TmxMap map = TmxMap::load(get_asset_path("maps/reference.tmx"));
    MapRenderer renderer(map);
    const std::pair<int, int> cameras[] = {{960, 200}, {0, 0}, {256, 256}, {255, 257}, {1921, 199},
                                           {-100, -50}, {3840 - 1920, 1280 - 1080}, {3000, 900}, {960, 200}};
    const SurfacePtr backdrop = backdrop_copy();
    struct Case {
        const char* name;
        Uint32 format;
        bool backdrop_drawn;  // the target starts as the backdrop (else transparent black)
        bool backdrop_under;  // the backdrop is handed to the renderer (the target starts as noise)
    };
    const Case cases[] = {
        {"world over backdrop", SDL_PIXELFORMAT_ARGB8888, true, false},
        {"world over nothing", SDL_PIXELFORMAT_ARGB8888, false, false},
        {"window over backdrop", SDL_PIXELFORMAT_RGB888, true, false},
        {"world, backdrop under", SDL_PIXELFORMAT_ARGB8888, false, true},
        {"window, backdrop under", SDL_PIXELFORMAT_RGB888, false, true},
    };
    const auto target = [&](Uint32 format, bool with_backdrop) {
        SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 1920, 1080, 32, format));
        SDL_FillRect(s.get(), nullptr, 0);
        if (with_backdrop) {
            SDL_SetSurfaceBlendMode(backdrop.get(), SDL_BLENDMODE_NONE);
            SDL_BlitSurface(backdrop.get(), nullptr, s.get(), nullptr);
        }
        return s;
    };
    for (const Case& c : cases) {
        for (const auto& [cx, cy] : cameras) {
            SurfacePtr expected = target(c.format, c.backdrop_drawn || c.backdrop_under);
            draw_every_tile(map, renderer, expected.get(), cx, cy);
            SurfacePtr actual = target(c.format, c.backdrop_drawn);
            if (c.backdrop_under) {
                SDL_FillRect(actual.get(), nullptr, 0x00C0FFEEu);  // last frame's leftovers
                renderer.draw(actual.get(), cx, cy, backdrop.get());
            } else {
                renderer.draw(actual.get(), cx, cy);
            }
            EXPECT_TRUE(same_picture(expected.get(), actual.get())) << c.name << ", camera (" << cx << ", " << cy << ")";
        }
    }
}

// A whole frame of the game loop against the straightforward frame: the world surface drawn with
// every tile and the window filled black, then the world scaled into it; at the world's size and
// at 1280 by 720.
TEST_F(ReferenceFrameTest, GameLoopFrameMatchesTheStraightforwardFrame) {
    for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{1280, 720}}) {
        Window window(w, h, false, "reference frame");
        ASSERT_NE(window.surface(), nullptr);
        scene::Scene s(window, "reference.tmx", scene::CAMERA_X, scene::CAMERA_Y, scene::ENEMIES, scene::OTHER_PLAYERS,
                       scene::NUMBERS);
        for (int i = 0; i < 5; ++i) s.frame(window, 1.0 / 60);  // the camera settles, sprites are loaded
        s.place_player();
        GameLoop& loop = s.loop();
        loop._draw_all(window);
        SDL_Surface* screen = window.surface();
        SurfacePtr shown(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, screen->format->format));
        SDL_BlitSurface(screen, nullptr, shown.get(), nullptr);

        // The same state drawn the straightforward way: every tile, the window filled black.
        const TmxMap map = TmxMap::load(get_asset_path("maps/reference.tmx"));
        MapRenderer tiles(map);
        SurfacePtr expected(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, screen->format->format));
        scene::draw_straightforward(s, expected.get(), [&](SDL_Surface* world, int cam_x, int cam_y) {
            EXPECT_EQ(cam_x, scene::CAMERA_X);
            EXPECT_EQ(cam_y, scene::CAMERA_Y);
            draw_every_tile(map, tiles, world, cam_x, cam_y);
        });

        EXPECT_TRUE(same_picture(expected.get(), shown.get())) << w << "x" << h;
        // The picture is the scene, not an empty window: tiles, backdrop and enemies show.
        long long lit = 0;
        for (int y = 0; y < h; y += 7)
            for (int x = 0; x < w; x += 7) lit += rgb_at(shown.get(), x, y) != 0;
        EXPECT_GT(lit, (w / 7) * (h / 7) * 9 / 10);
    }
}

// Frames while the camera stands, moves and comes back: the kept background is used while the
// camera stands still and never shows after it moved.
TEST_F(ReferenceFrameTest, FramesOfAMovingCameraMatchTheStraightforwardFrame) {
    const TmxMap map = TmxMap::load(get_asset_path("maps/reference.tmx"));
    MapRenderer tiles(map);
    for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{1280, 720}}) {
        Window window(w, h, false, "moving camera");
        ASSERT_NE(window.surface(), nullptr);
        scene::Scene s(window, "reference.tmx", scene::CAMERA_X, scene::CAMERA_Y, scene::ENEMIES, scene::OTHER_PLAYERS,
                       scene::NUMBERS);
        for (int i = 0; i < 3; ++i) s.frame(window, 1.0 / 60);
        const int shifts[] = {0, 0, 0, 64, 64, 64, -33, 0, 0, 1};
        int kept_frames = 0;
        for (std::size_t i = 0; i < std::size(shifts); ++i) {
            s.place_player();
            s.player().x += shifts[i];
            GameLoop& loop = s.loop();
            loop._draw_all(window);
            kept_frames += loop.stay().background_cache().last_was_kept();
            SDL_Surface* screen = window.surface();
            SurfacePtr shown(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, screen->format->format));
            SDL_BlitSurface(screen, nullptr, shown.get(), nullptr);
            SurfacePtr expected(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, screen->format->format));
            scene::draw_straightforward(s, expected.get(), [&](SDL_Surface* world, int cam_x, int cam_y) {
                EXPECT_EQ(cam_x, scene::CAMERA_X + shifts[i]);
                draw_every_tile(map, tiles, world, cam_x, cam_y);
            });
            EXPECT_TRUE(same_picture(expected.get(), shown.get())) << w << "x" << h << ", frame " << i;
        }
        // Kept from the second frame at one place on: frames 0-2 (kept before) and 5 copy it.
        EXPECT_EQ(kept_frames, 4) << w << "x" << h;
    }
}

// The window picture against SDL's own scaling into a window filled black, for windows of the
// world's size, smaller, larger, wider and taller; the world is noise so that a column or row
// taken one pixel off shows. The window keeps nothing of its last frame.
TEST_F(ReferenceFrameTest, WindowPictureMatchesSdlScalingAtEverySize) {
    SurfacePtr world = create_surface(1920, 1080);
    for (int y = 0; y < 1080; ++y)
        for (int x = 0; x < 1920; ++x)
            scene::put(world.get(), x, y, static_cast<Uint8>(scene::h32(static_cast<std::uint32_t>(y * 1920 + x))),
                       static_cast<Uint8>(scene::h32(static_cast<std::uint32_t>(y * 1920 + x)) >> 8),
                       static_cast<Uint8>(scene::h32(static_cast<std::uint32_t>(y * 1920 + x)) >> 16), 255);
    const std::pair<int, int> sizes[] = {{1920, 1080}, {1280, 720}, {1366, 768}, {800, 600}, {2560, 1440},
                                         {1920, 1200}, {2000, 1080}, {640, 1080}};
    LetterboxScaler scaler;
    for (const auto& [w, h] : sizes) {
        for (const Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
            SurfacePtr screen(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format));
            SDL_FillRect(screen.get(), nullptr, SDL_MapRGB(screen->format, 200, 200, 200));  // last frame's leftovers
            scaler.present(world.get(), screen.get());

            SurfacePtr expected(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format));
            SDL_FillRect(expected.get(), nullptr, SDL_MapRGB(expected->format, 0, 0, 0));
            const Letterbox box = Letterbox::for_window(w, h);
            SDL_Rect target{box.x_offset, box.y_offset, box.scaled_width, box.scaled_height};
            SDL_SetSurfaceBlendMode(world.get(), SDL_BLENDMODE_NONE);
            SDL_BlitScaled(world.get(), nullptr, expected.get(), &target);
            SDL_SetSurfaceBlendMode(world.get(), SDL_BLENDMODE_BLEND);
            EXPECT_TRUE(same_picture(expected.get(), screen.get())) << w << "x" << h;
            if (box.x_offset > 0 || box.y_offset > 0) {
                EXPECT_EQ(rgb_at(screen.get(), 0, 0), 0u) << w << "x" << h;
            }
        }
    }
}

// Windows whose column table repeats every four pixels (two thirds, half), letterboxed on either
// side, and near misses that follow no repeat: the window picture is still SDL's own scaling. Each
// world pixel holds its own position, so a column taken one off, or a read past a row's end, shows.
TEST_F(ReferenceFrameTest, RepeatingColumnTablesMatchSdlScaling) {
    SurfacePtr world = create_surface(1920, 1080);
    for (int y = 0; y < 1080; ++y)
        for (int x = 0; x < 1920; ++x)
            scene::put(world.get(), x, y, static_cast<Uint8>(x), static_cast<Uint8>((x >> 8) | (y << 3)),
                       static_cast<Uint8>(y >> 5), 255);
    struct Case {
        int w, h;
    };
    const Case cases[] = {
        {1280, 720},   // two thirds
        {960, 540},    // half
        {2000, 720},   // two thirds between bars left and right
        {1280, 1000},  // two thirds between bars above and below
        {1281, 721},   // one column more than two thirds: no repeat
        {1284, 722},   // four more
        {1279, 720},   // one fewer
        {962, 541},    // nearly half
        {640, 360},    // a third
    };
    LetterboxScaler scaler;
    for (const Case& c : cases) {
        for (const Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
            SurfacePtr screen(SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, format));
            SDL_FillRect(screen.get(), nullptr, SDL_MapRGB(screen->format, 9, 99, 199));
            scaler.present(world.get(), screen.get());

            const Letterbox box = Letterbox::for_window(c.w, c.h);
            SurfacePtr expected(SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, format));
            SDL_FillRect(expected.get(), nullptr, 0);
            SDL_Rect target{box.x_offset, box.y_offset, box.scaled_width, box.scaled_height};
            SDL_SetSurfaceBlendMode(world.get(), SDL_BLENDMODE_NONE);
            SDL_BlitScaled(world.get(), nullptr, expected.get(), &target);
            SDL_SetSurfaceBlendMode(world.get(), SDL_BLENDMODE_BLEND);
            EXPECT_TRUE(same_picture(expected.get(), screen.get())) << c.w << "x" << c.h << ", format " << format;
        }
    }
}

// The moving camera at window sizes other than the two the bench takes: half the world, a
// non-integer scale that follows no repeat, and two thirds between black bars.
TEST_F(ReferenceFrameTest, FramesOfAMovingCameraMatchAtOtherScales) {
    const TmxMap map = TmxMap::load(get_asset_path("maps/reference.tmx"));
    MapRenderer tiles(map);
    for (const auto& [w, h] : {std::pair{960, 540}, std::pair{1366, 768}, std::pair{2000, 720}}) {
        Window window(w, h, false, "moving camera, other scales");
        ASSERT_NE(window.surface(), nullptr);
        scene::Scene s(window, "reference.tmx", scene::CAMERA_X, scene::CAMERA_Y, scene::ENEMIES, scene::OTHER_PLAYERS,
                       scene::NUMBERS);
        s.frame(window, 1.0 / 60);
        for (const int shift : {64, -33, 1, 2}) {
            s.place_player();
            s.player().x += shift;
            s.loop()._draw_all(window);
            SDL_Surface* screen = window.surface();
            SurfacePtr shown(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, screen->format->format));
            SDL_BlitSurface(screen, nullptr, shown.get(), nullptr);
            SurfacePtr expected(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, screen->format->format));
            scene::draw_straightforward(s, expected.get(), [&](SDL_Surface* world, int cam_x, int cam_y) {
                EXPECT_EQ(cam_x, scene::CAMERA_X + shift);
                draw_every_tile(map, tiles, world, cam_x, cam_y);
            });
            EXPECT_TRUE(same_picture(expected.get(), shown.get())) << w << "x" << h << ", shift " << shift;
        }
    }
}

// Where the GPU scales the world, the window may show any of its rows: a moving camera's world
// surface is whole there, as the straightforward frame draws it.
TEST_F(ReferenceFrameTest, WorldScaledByTheRendererIsWholeWhileTheCameraMoves) {
    const Config saved = config();
    config().PRESENT_PATH = "renderer";
    const TmxMap map = TmxMap::load(get_asset_path("maps/reference.tmx"));
    MapRenderer tiles(map);
    Window window(1280, 720, false, "renderer, moving camera");
    ASSERT_EQ(window.path(), Window::Path::renderer);
    scene::Scene s(window, "reference.tmx", scene::CAMERA_X, scene::CAMERA_Y, scene::ENEMIES, scene::OTHER_PLAYERS,
                   scene::NUMBERS);
    s.frame(window, 1.0 / 60);
    for (const int shift : {64, 1}) {
        s.place_player();
        s.player().x += shift;
        s.loop()._draw_all(window);
        SDL_Surface* world = s.loop().virtual_surface.get();
        SurfacePtr drawn = create_surface(world->w, world->h);
        SDL_SetSurfaceBlendMode(world, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(world, nullptr, drawn.get(), nullptr);
        SDL_SetSurfaceBlendMode(world, SDL_BLENDMODE_BLEND);
        SurfacePtr screen = create_surface(1280, 720);
        scene::draw_straightforward(s, screen.get(), [&](SDL_Surface* target, int cam_x, int cam_y) {
            draw_every_tile(map, tiles, target, cam_x, cam_y);
        });
        EXPECT_TRUE(same_picture(world, drawn.get())) << "shift " << shift;
    }
    config() = saved;
}

}  // namespace
}  // namespace vd
