// Building player figures: the first figure of a look loads and cuts every sheet; a second figure
// of the same look takes the shared frames from the cache. Also the cost of drawing one figure.
#include "bench_registry.h"

#include "common/print_line.h"
#include "core/resource_path.h"
#include "gfx/raster.h"
#include "gfx/surface.h"
#include "player/player.h"
#include "player/sprite_sheet_cache.h"

#include <SDL_image.h>
#include <malloc.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

const char* const CHARACTERS = "client/assets/images/characters/";

// Heap in use as glibc reports it: bytes in allocated chunks plus bytes in separately mapped
// blocks; the benchmark takes differences of two calls.
long long heap_bytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

// Each 64-pixel cell gets a 32 by 56 rectangle at offset (16, 8), coloured shade, r * 50, c * 25.
void write_sheet(const fs::path& path, int cols, int rows, Uint8 shade) {
    vd::SurfacePtr sheet = vd::create_surface(cols * 64, rows * 64);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            vd::fill_rect(sheet.get(), SDL_Rect{c * 64 + 16, r * 64 + 8, 32, 56},
                          SDL_Color{shade, static_cast<Uint8>(r * 50), static_cast<Uint8>(c * 25), 255});
    fs::create_directories(path.parent_path());
    IMG_SavePNG(sheet.get(), path.c_str());
}

// The installed asset pack when there is one; otherwise a stand-in tree with sheets of the pack's
// sizes (walk 8, idle 3, jump 6, slash 6 and stance 2 columns, four rows of 64-pixel frames).
void ensure_character_sheets() {
    // Set before any check, so the installed-pack test and the writing happen at most once per
    // process across all runs.
    static bool ready = false;
    if (ready) return;
    ready = true;
    // When the installed body walk sheet exists, nothing is written and the resource base is left
    // alone.
    if (fs::exists(vd::get_resource_path(std::string(CHARACTERS) + "Body/Male/Walk.png"))) return;
    // A fixed path, so each process rewrites the same sheets.
    const fs::path base = fs::temp_directory_path() / "valdrenn_bench_player";
    const fs::path chars = base / CHARACTERS;
    struct Sheet {
        const char* file;
        const char* hair;
        int cols;
    };
    // The hair column holds the lower-case spellings of the two combat files.
    const Sheet sheets[] = {{"Walk.png", "Walk.png", 8},
                            {"Idle.png", "Idle.png", 3},
                            {"Jump.png", "Jump.png", 6},
                            {"Combat 1h - Halfslash.png", "Combat 1h - halfslash.png", 6},
                            {"Combat 1h - Idle.png", "Combat 1h - idle.png", 2}};
    for (const Sheet& s : sheets) {
        write_sheet(chars / "Body/Male" / s.file, s.cols, 4, 200);
        write_sheet(chars / "Head/Male" / s.file, s.cols, 4, 180);
        write_sheet(chars / "Clothing/Male/Torso/Shirt 04 - T-shirt" / s.file, s.cols, 4, 160);
        write_sheet(chars / "Clothing/Male/Legs/Pants 03 - Pants" / s.file, s.cols, 4, 140);
        write_sheet(chars / "Clothing/Male/Feet/Shoes 01 - Shoes" / s.file, s.cols, 4, 120);
        write_sheet(chars / "Hair/Medium 01 - Page" / s.hair, s.cols, 4, 100);
    }
    // A sword prop exists only for the two combat sheets.
    write_sheet(chars / "Props/Sword 01/Combat 1h - Idle.png", 2, 4, 80);
    write_sheet(chars / "Props/Sword 01/Combat 1h - Halfslash.png", 6, 4, 60);
    // Pointing the resource base at the written tree stays in effect for the rest of the process.
    vd::set_resource_base(base.string());
}

void quiet(std::string_view, void*) {}

}  // namespace

VD_BENCH(player) {
    ensure_character_sheets();
    vd::set_line_sink(&quiet, nullptr);
    // Emptying the cache makes the first figure load and cut every sheet on every run.
    vd::SpriteSheetCache::instance().clear();
    const vd::Json record = vd::Json::parse(R"({"name": "Bench", "appearance": {"gender": "Male",
        "hair": "Medium 01 - Page"}, "stats": {"HP": 50}})");

    // Time and heap growth are taken around from_dict alone, before and after, for each of the two
    // figures.
    long long heap = heap_bytes();
    double start = vd::bench::now_ms();
    auto first = std::make_unique<vd::Player>(vd::Player::from_dict(record));
    const double first_ms = vd::bench::now_ms() - start;
    const long long first_bytes = heap_bytes() - heap;

    heap = heap_bytes();
    start = vd::bench::now_ms();
    auto second = std::make_unique<vd::Player>(vd::Player::from_dict(record));
    const double second_ms = vd::bench::now_ms() - start;
    const long long second_bytes = heap_bytes() - heap;

    // One figure drawn onto the world surface, as every frame does for every figure.
    vd::SurfacePtr world = vd::create_surface(1920, 1080);
    second->x = 900;
    second->y = 800;
    second->current_state = "walk";
    const int draws = 200;
    start = vd::bench::now_ms();
    for (int i = 0; i < draws; ++i) {
        // current_frame cycles 0 to 7, the 8 walk columns of the written tree.
        second->current_frame = i % 8;
        second->draw(world.get(), -300, -200);
    }
    // Average cost of one draw over the 200 calls.
    const double draw_ms = (vd::bench::now_ms() - start) / draws;

    // Both figures are released before the cache is emptied, so the next run starts with no frames
    // kept.
    second.reset();
    first.reset();
    vd::SpriteSheetCache::instance().clear();
    vd::set_line_sink(nullptr, nullptr);
    return {{"player_new_look_ms", first_ms, "ms"},
            {"player_new_look_bytes", static_cast<double>(first_bytes), "bytes"},
            {"player_known_look_ms", second_ms, "ms"},
            {"player_known_look_bytes", static_cast<double>(second_bytes), "bytes"},
            {"player_draw_ms", draw_ms, "ms"}};
}
