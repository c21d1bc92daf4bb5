// In-game window figures: the inventory window's first draw on a 1920 by 1080 screen (scaling the
// picture and the mask, finding the gear regions, loading the icons of a full bag) and a steady
// frame with the details box, on the installed inventory picture and item icons.
#include "bench_registry.h"

#include "core/resource_path.h"
#include "gfx/media.h"
#include "gfx/raster.h"
#include "ingame/inventory_window.h"
#include "network/game_client.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// A full bag of 60 items cycling through the installed icons, three of them worn.
vd::Json full_bag() {
    std::vector<std::string> icons;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(vd::get_asset_path("images/items"), ec)) {
        if (entry.path().extension() == ".png") icons.push_back("client/assets/images/items/" + entry.path().filename().string());
    }
    if (icons.empty()) icons.push_back("client/assets/images/items/none.png");
    vd::Json items = vd::Json::array();
    for (int slot = 0; slot < 60; ++slot) {
        vd::Json seed = {{"name", "Item " + std::to_string(slot)}, {"description", "A thing."}, {"grade", "Rare"},
                         {"stats", {{"damage", 5}, {"DEF", 2}}}, {"requirements", {{"Level", 2}}}, {"value", 10},
                         {"image_path", icons[static_cast<std::size_t>(slot) % icons.size()]}};
        items.push_back({{"id", slot + 1}, {"item_type", "weapon"}, {"slot_position", slot}, {"quantity", slot % 4 + 1},
                         {"is_equipped", slot < 3}, {"seed_data", seed}});
    }
    return {{"items", items}, {"equipped", {{"weapon_slot", 1}, {"chest_slot", 2}, {"helmet_slot", 3}}}};
}

}  // namespace

VD_BENCH(ingame_inventory_draw) {
    static vd::MediaLayer media;
    vd::GameClient client("127.0.0.1", 1);  // never connected: drawing sends nothing
    vd::SurfacePtr screen = vd::create_surface(1920, 1080);
    const vd::Json stats = {{"gold", 120}, {"title", "Wanderer"}};

    double start = vd::bench::now_ms();
    vd::InventoryWindow window(vd::Font::default_font(24), client, [] {});
    const double build_ms = vd::bench::now_ms() - start;

    start = vd::bench::now_ms();
    window.handle_inventory_data(full_bag());
    const double load_ms = vd::bench::now_ms() - start;

    window.is_open = true;
    start = vd::bench::now_ms();
    window.draw(screen.get(), stats, SDL_Point{400, 300});
    const double first_ms = vd::bench::now_ms() - start;

    constexpr int FRAMES = 30;
    start = vd::bench::now_ms();
    for (int i = 0; i < FRAMES; ++i) window.draw(screen.get(), stats, SDL_Point{400 + i, 300});
    const double frame_ms = (vd::bench::now_ms() - start) / FRAMES;

    return {{"inventory_construct", build_ms, "ms"},
            {"inventory_load_60_items", load_ms, "ms"},
            {"inventory_first_draw", first_ms, "ms"},
            {"inventory_frame", frame_ms, "ms"}};
}
