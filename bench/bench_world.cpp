// The world's frame: preparing the tile images of a map once, drawing its tile layers onto the
// 1920 by 1080 world surface, the portals, and scaling the world surface into a window's letterbox.
#include "bench_registry.h"

#include "common/tmx_map.h"
#include "core/resource_path.h"
#include "gfx/raster.h"
#include "gfx/surface.h"
#include "world/letterbox.h"
#include "world/map_renderer.h"
#include "world/portal_manager.h"

#include <SDL_image.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A stand-in map of the pack's size when no pack is installed: 150 by 40 tiles of 32 pixels,
// three layers, most cells filled, a share of them flipped.
std::string stand_in_map(const fs::path& dir) {
    // A 256 by 256 sheet of 64 tiles, 32 pixels square in an 8 by 8 grid; tile i is filled 32, 24
    // or 16 rows high by i % 3, so tile 4 at (128, 0) gets 24 rows.
    vd::SurfacePtr sheet = vd::create_surface(256, 256);
    for (int i = 0; i < 64; ++i)
        vd::fill_rect(sheet.get(), SDL_Rect{(i % 8) * 32, (i / 8) * 32, 32, 32 - (i % 3) * 8},
                      SDL_Color{static_cast<Uint8>(i * 4), 90, static_cast<Uint8>(255 - i * 4), 255});
    fs::create_directories(dir);
    // Written beside the map because the tileset's image source is a bare file name.
    IMG_SavePNG(sheet.get(), (dir / "bench_tiles.png").c_str());
    const int w = 150, h = 40;
    // These attributes must agree with w, h and the sheet: 150 by 40 cells, 32-pixel tiles, 64
    // tiles in 8 columns.
    std::string text = "<?xml version=\"1.0\"?>\n<map version=\"1.10\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"150\" height=\"40\" tilewidth=\"32\" tileheight=\"32\">\n"
                       " <tileset firstgid=\"1\" name=\"t\" tilewidth=\"32\" tileheight=\"32\" tilecount=\"64\" columns=\"8\">\n"
                       "  <image source=\"bench_tiles.png\" width=\"256\" height=\"256\"/>\n </tileset>\n";
    for (int layer = 0; layer < 3; ++layer) {
        text += " <layer id=\"" + std::to_string(layer + 1) + "\" name=\"l" + std::to_string(layer) +
                "\" width=\"150\" height=\"40\"><data encoding=\"csv\">\n";
        for (int r = 0; r < h; ++r) {
            for (int c = 0; c < w; ++c) {
                // Layer 0 fills every cell; layers 1 and 2 leave empty about a third, those where
                // (r + c + layer) % 3 is 0, such as r 0, c 2 on layer 1.
                const bool filled = layer == 0 || (r + c + layer) % 3 != 0;
                // Ids run from 1 to 64 because firstgid is 1, and 0 marks an empty cell; r 1, c 2
                // on layer 0 gives (7 + 6) % 64 + 1 = 14.
                unsigned raw = filled ? static_cast<unsigned>((r * 7 + c * 3 + layer) % 64 + 1) : 0u;
                // Every fifth column of filled cells gets the top bit, TMX's horizontal-flip flag.
                if (filled && (c % 5) == 0) raw |= 0x80000000u;
                text += std::to_string(raw);
                // Commas separate all cells of a layer, with none after the last cell.
                if (r != h - 1 || c != w - 1) text += ",";
            }
            text += "\n";
        }
        text += "</data></layer>\n";
    }
    text += "</map>\n";
    const fs::path path = dir / "bench_map.tmx";
    // The temporary stream is flushed and closed at the end of this statement, before TmxMap::load
    // reads the file.
    std::ofstream(path) << text;
    return path.string();
}

template <typename F>
double time_ms(F&& f) {
    const double start = vd::bench::now_ms();
    f();
    return vd::bench::now_ms() - start;
}

}  // namespace

VD_BENCH(world_frame) {
    const std::string installed = vd::get_asset_path("maps/sydney_a.tmx");
    const fs::path scratch = fs::temp_directory_path() / ("valdrenn_bench_world_" + std::to_string(::getpid()));
    // The installed map is preferred; only when it is absent is a map generated in the scratch
    // directory.
    const std::string map_path = fs::exists(installed) ? installed : stand_in_map(scratch);

    const vd::TmxMap map = vd::TmxMap::load(map_path);
    std::unique_ptr<vd::MapRenderer> renderer;
    // Timing the constructor alone measures the one-time preparation of the tile images.
    const double prepare_ms = time_ms([&] { renderer = std::make_unique<vd::MapRenderer>(map); });

    vd::SurfacePtr world = vd::create_surface(1920, 1080);
    vd::SurfacePtr backdrop = vd::create_surface(1920, 1080);
    vd::fill_rect(backdrop.get(), SDL_Rect{0, 0, 1920, 1080}, SDL_Color{40, 60, 110, 255});
    // Without blending, the blit copies the backdrop instead of mixing it with the previous frame.
    SDL_SetSurfaceBlendMode(backdrop.get(), SDL_BLENDMODE_NONE);  // opaque, as the game loop draws it
    vd::PortalManager portals(vd::Portal(1920, 1080), {{400, 600, 0.25}, {1500, 500, 0.3}, {900, 300, 0.2}});
    portals.update(20.0);  // fully faded in

    // A window of 1280 by 720 in the display's format without alpha, like a window surface.
    vd::SurfacePtr window(SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_RGB888));
    const vd::Letterbox box = vd::Letterbox::for_window(1280, 720);

    const int frames = 120;
    double map_ms = 0, portal_ms = 0, scale_ms = 0, frame_ms = 0;
    for (int i = 0; i < frames; ++i) {
        // The camera steps 37 pixels a frame, wrapping within 0 to pixel_width - 1920; max(1, ...)
        // keeps the modulus positive, so a map narrower than 1920 gives cam_x 0. For the generated
        // map, 4800 pixels wide, cam_x stays within 0 to 2880.
        const int cam_x = (i * 37) % std::max(1, map.pixel_width() - 1920 + 1);
        // Clamped at 0; on the generated map, 1280 pixels high, this starts at 650 and falls one
        // pixel each frame to 531.
        const int cam_y = std::max(0, map.pixel_height() - 1080 + 450 - (i % 200));
        // The frame time also covers the backdrop blit and the timing calls, so it exceeds the sum
        // of the three parts.
        frame_ms += time_ms([&] {
            vd::blit(backdrop.get(), world.get(), 0, 0);  // replaces every pixel
            map_ms += time_ms([&] { renderer->draw(world.get(), cam_x, cam_y); });
            portal_ms += time_ms([&] { portals.draw(world.get(), cam_x, cam_y); });
            scale_ms += time_ms([&] {
                // Black fills the bars the letterbox leaves around the target rectangle.
                SDL_FillRect(window.get(), nullptr, 0);
                SDL_Rect target{box.x_offset, box.y_offset, box.scaled_width, box.scaled_height};
                // Blending is off for the scaled copy and set to blend afterwards, so the next
                // frame's portals, drawn onto this surface, are unaffected.
                SDL_SetSurfaceBlendMode(world.get(), SDL_BLENDMODE_NONE);
                SDL_BlitScaled(world.get(), nullptr, window.get(), &target);
                SDL_SetSurfaceBlendMode(world.get(), SDL_BLENDMODE_BLEND);
            });
        });
    }
    std::error_code ignored;
    // Errors are swallowed, which also covers the case where no scratch directory was made.
    fs::remove_all(scratch, ignored);
    return {{"world_tiles_prepared", static_cast<double>(renderer->prepared_tile_count()), "tiles"},
            {"world_prepare_ms", prepare_ms, "ms"},
            {"world_map_draw_ms", map_ms / frames, "ms"},
            {"world_portals_draw_ms", portal_ms / frames, "ms"},
            {"world_scale_to_1280x720_ms", scale_ms / frames, "ms"},
            {"world_frame_ms", frame_ms / frames, "ms"}};
}
