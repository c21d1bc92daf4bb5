// Front-end figures: the two forms of the colour-mask scan on a 1920 by 1080 mask, and the
// character preview's drawing, first (load, cut, scale) and from its cache.
#include "bench_registry.h"

#include "core/resource_path.h"
#include "gfx/colour_mask.h"
#include "gfx/raster.h"
#include "ui/character_preview.h"

#include <SDL_image.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using vd::MaskRgb;

// The patch colour painted by region_mask; the region scans look for the same RGB, {176, 224,
// 230}.
constexpr SDL_Color SLOT{176, 224, 230, 255};

// Returns a w by h surface filled wholly with c.
vd::SurfacePtr filled(int w, int h, SDL_Color c) {
    vd::SurfacePtr s = vd::create_surface(w, h);
    vd::fill_rect(s.get(), SDL_Rect{0, 0, w, h}, c);
    return s;
}

// A sign-up-like mask: six fields and two buttons, with a blended rim around every field.
vd::SurfacePtr rectangle_mask(int w, int h) {
    vd::SurfacePtr s = filled(w, h, {20, 20, 20, 255});
    const SDL_Color colours[] = {{0, 0, 255, 255},   {0, 255, 255, 255}, {0, 255, 0, 255},   {255, 0, 255, 255},
                                 {255, 255, 0, 255}, {255, 128, 0, 255}, {0, 255, 128, 255}, {255, 0, 0, 255}};
    for (int i = 0; i < 8; ++i) {
        // Eight bands, each a tenth of the height below the last: at 1280 by 720, field i sits at
        // x 320, y 60 + 72*i, 640 wide and 51 high.
        const SDL_Rect field{w / 4, h / 12 + i * h / 10, w / 2, h / 14};
        // The rim is painted first, two pixels larger, and the field over it, so only a one-pixel
        // border keeps the rim's blue, a colour that matches no table entry.
        vd::fill_rect(s.get(), SDL_Rect{field.x - 1, field.y - 1, field.w + 2, field.h + 2}, {10, 10, 200, 255});
        vd::fill_rect(s.get(), field, colours[i]);
    }
    return s;
}

// A selection-like mask: six slot patches in two rows and three buttons.
vd::SurfacePtr region_mask(int w, int h) {
    vd::SurfacePtr s = filled(w, h, {0, 0, 0, 255});
    // Six patches: at 1280 by 720, x is 640, 822 or 1005, y is 90 or 270, each 160 by 144.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            vd::fill_rect(s.get(), SDL_Rect{w / 2 + col * w / 7, h / 8 + row * h / 4, w / 8, h / 5}, SLOT);
    // The three button colours match the first list passed to regions below.
    vd::fill_rect(s.get(), SDL_Rect{w / 2, h * 7 / 10, w / 3, h / 12}, {0, 128, 0, 255});
    vd::fill_rect(s.get(), SDL_Rect{w / 2, h * 8 / 10, w / 7, h / 14}, {0, 0, 255, 255});
    vd::fill_rect(s.get(), SDL_Rect{w / 2 + w / 5, h * 8 / 10, w / 7, h / 14}, {255, 0, 0, 255});
    return s;
}

// Wall time in milliseconds of a single call of f, read with now_ms.
template <typename F>
double time_ms(F&& f) {
    const double start = vd::bench::now_ms();
    f();
    return vd::bench::now_ms() - start;
}

}  // namespace

VD_BENCH(ui_mask_scans) {
    // Built at 1280 by 720, so the ColourMask constructors given 1920 by 1080 must scale them
    // before scanning.
    vd::SurfacePtr rect_src = rectangle_mask(1280, 720);
    vd::SurfacePtr region_src = region_mask(1280, 720);
    // Same colours and order as rectangle_mask's fields, so each bound belongs to one field.
    const std::vector<MaskRgb> table{{0, 0, 255},   {0, 255, 255}, {0, 255, 0},   {255, 0, 255},
                                     {255, 255, 0}, {255, 128, 0}, {0, 255, 128}, {255, 0, 0}};
    // Every scan adds its results here, and a zero total makes the benchmark return no figures.
    std::size_t sink = 0;
    // The scans as a screen performs them: the mask as loaded, scaled to 1920 x 1080, then scanned.
    const double rect_ms = time_ms([&] {
        vd::ColourMask mask(rect_src.get(), 1920, 1080);
        // A colour that is not found adds nothing.
        for (const auto& b : mask.bounds(table)) sink += b ? static_cast<std::size_t>(b->max_x) : 0;
    });
    const double region_ms = time_ms([&] {
        vd::ColourMask mask(region_src.get(), 1920, 1080);
        auto found = mask.regions({{0, 128, 0}, {255, 0, 0}, {0, 0, 255}}, {176, 224, 230}, 6);
        sink += found.slots.size();
    });
    // The worst case of the region form: the whole screen is one slot.
    vd::SurfacePtr full = filled(1920, 1080, SLOT);
    const double full_ms = time_ms([&] {
        // Built without a target size, so it is scanned at its own 1920 by 1080, where every pixel
        // has the slot colour.
        vd::ColourMask mask(full.get());
        sink += mask.regions({}, {176, 224, 230}, 6).slots.size();
    });
    if (sink == 0) return {};
    return {{"mask_scan_login_ms", rect_ms, "ms"},
            {"mask_scan_selection_ms", region_ms, "ms"},
            {"mask_region_one_full_slot_1080p", full_ms, "ms"}};
}

VD_BENCH(ui_preview) {
    namespace fs = std::filesystem;
    // The process id in the name keeps concurrent runs from sharing a directory.
    const fs::path base = fs::temp_directory_path() / ("valdrenn_bench_ui_" + std::to_string(::getpid()));
    const std::string previous_base = vd::resource_base();
    const vd::Json appearance{{"gender", "Male"}, {"hair", "Hair A"}, {"direction", "front"}};
    const vd::Json gear{{"helm", "Helm A"}, {"accessory", "Acc A"}, {"weapon", "Weapon A"}};
    // Writes a plain 192 by 256 sheet at each path the preview will ask for, so it loads from this
    // directory instead of the installed assets.
    for (const std::string& rel : vd::CharacterPreview::layer_paths(appearance, gear)) {
        const fs::path path = base / rel;
        fs::create_directories(path.parent_path());
        vd::SurfacePtr sheet = filled(192, 256, {150, 120, 90, 255});
        IMG_SavePNG(sheet.get(), path.string().c_str());
    }
    // Must be set before the first draw so that the layer paths resolve under base.
    vd::set_resource_base(base.string());
    vd::SurfacePtr screen = filled(1920, 1080, {0, 0, 0, 255});
    vd::CharacterPreview preview(1920, 1080, 4.0);
    const double first_ms = time_ms([&] { preview.draw_preview(screen.get(), appearance, gear); });
    constexpr int DRAWS = 200;
    // The average of 200 draws, all served from the preview's cache after the first draw.
    const double cached_ms = time_ms([&] {
                                 for (int i = 0; i < DRAWS; ++i) preview.draw_preview(screen.get(), appearance, gear);
                             }) /
                             DRAWS;
    // Restored before the files are removed, so later benchmarks do not resolve paths into a
    // deleted directory.
    vd::set_resource_base(previous_base);
    std::error_code ec;
    fs::remove_all(base, ec);
    return {{"preview_first_draw_9_layers_x4", first_ms, "ms"},
            {"preview_cached_draw_9_layers_x4", cached_ms, "ms"},
            {"preview_cached_frames", static_cast<double>(preview.cached_frames()), "frames"}};
}
