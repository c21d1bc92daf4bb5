// Whole frames of the game loop, update and drawing, on the dummy video driver with software
// surfaces: the reference scene at two window sizes, and the generated game map with 200 enemies
// and 50 other players. The "_tile_by_tile" figures draw the same frames the former way (every
// tile blitted, the window filled black and the world scaled into it), for comparison. A camera that
// stands still lets a frame start from the kept background; the "_moving_camera" figures move the
// camera every frame, so every frame blends the backdrop and the tile layers again.
#include "bench_registry.h"
#include "reference_scene.h"

#include "common/print_line.h"
#include "entities/enemy_sheet_cache.h"
#include "gfx/media.h"
#include "gfx/window.h"
#include "world/map_renderer.h"

#include <algorithm>
#include <vector>

namespace {

namespace scene = vd::reference_scene;

constexpr int WARMUP = 20;
constexpr int FRAMES = 120;

void quiet(std::string_view, void*) {}

// The median time of one frame over FRAMES frames.
template <typename Frame>
double median_ms(Frame&& frame) {
    for (int i = 0; i < WARMUP; ++i) frame();
    std::vector<double> times;
    for (int i = 0; i < FRAMES; ++i) {
        const double start = vd::bench::now_ms();
        frame();
        times.push_back(vd::bench::now_ms() - start);
    }
    std::nth_element(times.begin(), times.begin() + FRAMES / 2, times.end());
    return times[FRAMES / 2];
}

// Update and drawing, as the game loop runs a frame.
double median_frame_ms(scene::Scene& s, vd::Window& window) {
    return median_ms([&] { s.frame(window, 1.0 / 60); });
}

// Frames whose camera moves one pixel every frame, so the background is blended every frame.
double median_moving_camera_frame_ms(scene::Scene& s, vd::Window& window) {
    int frame = 0;
    return median_ms([&] {
        s.loop()._update_all(1.0 / 60);
        s.place_player();
        s.player().x += (frame++ % 2);
        s.loop()._draw_all(window);
    });
}

// The same frames drawn the former way: tile by tile, the window filled black and scaled into.
double median_tile_by_tile_frame_ms(scene::Scene& s, vd::Window& window, const std::string& map_file) {
    const vd::TmxMap map = vd::TmxMap::load(vd::get_asset_path("maps/" + map_file));
    vd::MapRenderer tiles(map);
    return median_ms([&] {
        s.loop()._update_all(1.0 / 60);
        s.place_player();
        scene::draw_straightforward(s, window.surface(), [&](SDL_Surface* world, int x, int y) { tiles.draw_tiles(world, x, y); });
        window.present();
    });
}

}  // namespace

VD_BENCH(frames) {
    static vd::MediaLayer media;
    vd::set_line_sink(&quiet, nullptr);
    std::vector<vd::bench::Figure> figures;
    {
        scene::Tree tree;
        vd::EnemySheetCache::instance().clear();
        for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{1280, 720}}) {
            vd::Window window(w, h, false, "valdrenn-bench");
            scene::Scene s(window, "reference.tmx", scene::CAMERA_X, scene::CAMERA_Y, scene::ENEMIES, scene::OTHER_PLAYERS,
                           scene::NUMBERS);
            const std::string name = "reference_frame_" + std::to_string(w) + "x" + std::to_string(h);
            // The first frame composes the tile chunks in view.
            const double first_start = vd::bench::now_ms();
            s.frame(window, 1.0 / 60);
            figures.push_back({name + "_first", vd::bench::now_ms() - first_start, "ms"});
            figures.push_back({name, median_frame_ms(s, window), "ms"});
            figures.push_back({name + "_moving_camera", median_moving_camera_frame_ms(s, window), "ms"});
            figures.push_back({name + "_tile_by_tile", median_tile_by_tile_frame_ms(s, window, "reference.tmx"), "ms"});
        }
        if (tree.has_game_map()) {
            vd::Window window(1920, 1080, false, "valdrenn-bench");
            scene::Scene s(window, "sydney_a.tmx", 0, 0, 200, 50, scene::NUMBERS);
            figures.push_back({"game_frame_200e_50p", median_frame_ms(s, window), "ms"});
            figures.push_back({"game_frame_200e_50p_moving_camera", median_moving_camera_frame_ms(s, window), "ms"});
            figures.push_back({"game_frame_200e_50p_tile_by_tile", median_tile_by_tile_frame_ms(s, window, "sydney_a.tmx"), "ms"});
        }
        vd::EnemySheetCache::instance().clear();
    }
    vd::set_line_sink(nullptr, nullptr);
    return figures;
}
