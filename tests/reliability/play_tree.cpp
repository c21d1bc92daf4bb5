/*
 * Builds a throw-away resource tree in the temp folder, with the map text, a two-tile sheet and a
 * backdrop image, and makes it the resource base for as long as the PlayTree lives. The destructor
 * restores the previous base and deletes the folder. ensure_media starts SDL once for the program,
 * and make_player builds a spawned player from a character record.
 */
#include "reliability/play_tree.h"

#include "core/resource_path.h"
#include "gfx/media.h"
#include "gfx/raster.h"
#include "gfx/surface.h"
#include "player/player.h"
#include "support/tmx_text.h"

#include <SDL_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace vd::test {

void ensure_media() {
    // The static local runs its initializer once, so every caller shares a single MediaLayer;
    // setenv with 0 keeps any driver already chosen in the environment.
    static std::unique_ptr<MediaLayer> media = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        return std::make_unique<MediaLayer>();
    }();
    (void)media;
}

namespace {

constexpr int FLOOR_ROW = 32;

std::string map_text() {
    return one_layer_map([](int row, int) { return row == FLOOR_ROW; },
                         "  <object id=\"1\" name=\"portal\" x=\"100\" y=\"900\" width=\"64\" height=\"64\"/>\n");
}

void save_png(const SurfacePtr& surface, const fs::path& path) {
    fs::create_directories(path.parent_path());
    IMG_SavePNG(surface.get(), path.string().c_str());
}

}  // namespace

PlayTree::PlayTree() {
    ensure_media();
    old_base_ = resource_base();
    static int serial = 0;
    // The pid and the serial counter keep folders apart across test processes and across
    // successive trees in one process.
    base_ = (fs::temp_directory_path() / ("valdrenn_hostile_" + std::to_string(::getpid()) + "_" + std::to_string(serial++)))
                .string();
    // Clears anything left from an earlier run that reused the same pid and serial.
    fs::remove_all(base_);
    const fs::path maps = fs::path(base_) / "client/assets/maps";
    fs::create_directories(maps);
    std::ofstream(maps / MAP_FILE) << map_text();
    // 64 by 32 pixels holds two 32-pixel tiles side by side.
    SurfacePtr tiles = create_surface(64, 32);
    fill_rect(tiles.get(), {0, 0, 32, 32}, SDL_Color{120, 90, 60, 255});
    fill_rect(tiles.get(), {32, 0, 32, 32}, SDL_Color{60, 140, 60, 255});
    save_png(tiles, maps / "tiles.png");
    SurfacePtr backdrop = create_surface(320, 180);
    fill_rect(backdrop.get(), {0, 0, 320, 180}, SDL_Color{20, 30, 80, 255});
    save_png(backdrop, maps / "hostile" / "hostile.png");
    fs::create_directories(fs::path(base_) / "client/data");
    set_resource_base(base_);
}

PlayTree::~PlayTree() {
    set_resource_base(old_base_);
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing if removal fails.
    fs::remove_all(base_, ignored);
}

std::shared_ptr<Player> make_player(const Json& char_id) {
    Json record = {{"id", char_id}, {"name", "Tester"}, {"x", 1200}, {"y", 895}, {"stats", {{"HP", 50}}}};
    auto player = std::make_shared<Player>(Player::from_dict(record));
    // These are set directly so the player starts spawned, standing and at rest whatever the
    // record yields.
    player->x = 1200;
    player->y = 895;
    player->on_ground = true;
    player->dy = 0;
    player->spawned = true;
    return player;
}

}  // namespace vd::test
