/*
 * Builds what the world tests run on: ensure_media brings SDL up once, MapTree writes a generated
 * TMX map, its tileset PNG and an optional backdrop into a fresh temporary folder and points the
 * resource base there until it is destroyed, PrintedLines captures printed lines through the
 * global line sink, and make_player builds a player ready to play. MapTree calls ensure_media
 * before it saves any PNG, so SDL is up first. Both MapTree and PrintedLines change process-wide
 * state in their constructors and undo it in their destructors.
 */
#include "world_fixture.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/print_line.h"
#include "core/resource_path.h"
#include "gfx/media.h"
#include "gfx/raster.h"
#include "player/player.h"
#include "support/tmx_text.h"

namespace fs = std::filesystem;

namespace vd::test {

void ensure_media() {
    // The function-local static runs the lambda only on the first call, and the MediaLayer then
    // lives until the program exits; the variables are set before MediaLayer is built so SDL sees
    // them, and an overwrite flag of 0 keeps a driver already chosen in the environment.
    static std::unique_ptr<MediaLayer> media = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        return std::make_unique<MediaLayer>();
    }();
    (void)media;
}

PrintedLines::PrintedLines() {
    // The sink gets this object as its context pointer, so the captureless lambda can reach lines;
    // the object must stay at one address while installed, which the deleted copy operations help
    // ensure.
    set_line_sink([](std::string_view line, void* self) { static_cast<PrintedLines*>(self)->lines.emplace_back(line); },
                  this);
}

// Unhooks by installing a null sink; it does not restore a sink that was set before.
PrintedLines::~PrintedLines() { set_line_sink(nullptr, nullptr); }

int PrintedLines::count(const std::string& line) const {
    // Only exact whole-line matches count, and a line printed twice counts as 2.
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

SurfacePtr make_tileset_image() {
    SurfacePtr sheet = create_surface(128, 32);
    fill_rect(sheet.get(), {0, 0, 32, 32}, TILE_RED);
    fill_rect(sheet.get(), {32, 0, 32, 32}, TILE_GREEN);
    fill_rect(sheet.get(), {64, 0, 16, 32}, TILE_BLUE);  // right half of tile 3 stays transparent
    fill_rect(sheet.get(), {96, 0, 32, 32}, TILE_YELLOW);
    return sheet;
}

namespace {

std::string csv_layer(int width, int height, const std::vector<std::tuple<int, int, unsigned>>& cells) {
    // Cells start at 0, the empty tile, and a cell listed twice keeps its last value; indexing is
    // row-major, so (col 2, row 1) on an 80-wide map lands at 82, and coordinates are not
    // range-checked.
    std::vector<unsigned> grid(static_cast<std::size_t>(width * height), 0);
    for (const auto& [col, row, raw] : cells) grid[static_cast<std::size_t>(row * width + col)] = raw;
    return csv_tiles(width, height, [&](int r, int c) { return grid[static_cast<std::size_t>(r * width + c)]; });
}

std::string map_text() {
    const int w = 80, h = 40;
    std::vector<std::tuple<int, int, unsigned>> ground;
    for (int c = 0; c < w; ++c) ground.emplace_back(c, 32, 1u);
    // The high bit is the TMX horizontal-flip flag on top of tile id 3.
    ground.emplace_back(5, 31, 3u | 0x80000000u);
    std::vector<std::tuple<int, int, unsigned>> ghost;
    for (int c = 0; c < w; ++c) ghost.emplace_back(c, 20, 2u);
    std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.10" tiledversion="1.10.2" orientation="orthogonal" renderorder="right-down" width="80" height="40" tilewidth="32" tileheight="32" infinite="0" nextlayerid="5" nextobjectid="9">
 <tileset firstgid="1" name="tiles" tilewidth="32" tileheight="32" tilecount="4" columns="4">
  <image source="tiles.png" width="128" height="32"/>
 </tileset>
 <layer id="1" name="sky" width="80" height="40">
  <data encoding="csv">
)";
    text += csv_layer(w, h, {{2, 1, 4u}});
    text += R"(</data>
 </layer>
)";
    text += collision_layer(2, "ground", w, h, csv_layer(w, h, ground));
    text += collision_layer(3, "ghost", w, h, csv_layer(w, h, ghost), false);
    // A layer whose flag was saved as text, with one tile in the top right corner, out of every view.
    std::string ledge = collision_layer(5, "ledge", w, h, csv_layer(w, h, {{79, 0, 1u}}));
    const std::string typed_flag = R"(type="bool" value="true")";
    // Replaces the typed boolean with an untyped "True", so loading a flag saved as capitalised
    // text is exercised; if the typed text were absent, find would return npos and replace would
    // throw std::out_of_range.
    ledge.replace(ledge.find(typed_flag), typed_flag.size(), R"(value="True")");
    text += ledge;
    // The objects mix the same name in three letter cases, a radius given as a typed float, as
    // untyped text or not at all, near-miss names and an unnamed object.
    text += R"( <objectgroup id="4" name="objects">
  <object id="1" name="portal" x="100" y="200" width="64" height="64"/>
  <object id="2" name="Portal" x="500" y="300">
   <properties>
    <property name="radius" type="float" value="0.5"/>
   </properties>
   <point/>
  </object>
  <object id="3" name="PORTAL" x="1000" y="40" width="10" height="20">
   <properties>
    <property name="radius" value="0.1"/>
   </properties>
  </object>
  <object id="4" name="portals" x="10" y="10" width="10" height="10"/>
  <object id="5" name="portal2" x="10" y="10" width="10" height="10"/>
  <object id="6" x="10" y="10" width="10" height="10"/>
 </objectgroup>
</map>
)";
    return text;
}

}  // namespace

MapTree::MapTree(int backdrop_w, int backdrop_h) {
    ensure_media();
    old_base_ = resource_base();
    // The process id plus this counter gives each MapTree its own folder, such as
    // valdrenn_world_<pid>_0 and then _1, both within one test program and across programs run at
    // once.
    static int serial = 0;
    base_ = (fs::temp_directory_path() /
             ("valdrenn_world_" + std::to_string(::getpid()) + "_" + std::to_string(serial++)))
                .string();
    // Clears anything left under the same name by an earlier run before writing.
    fs::remove_all(base_);
    fs::create_directories(maps_dir() + "/world_test");
    write_file("client/assets/maps/world_test.tmx", map_text());
    SurfacePtr sheet = make_tileset_image();
    // Saved beside world_test.tmx, so the map's image source "tiles.png" resolves to it.
    IMG_SavePNG(sheet.get(), (maps_dir() + "/tiles.png").c_str());
    // A zero or negative size writes no backdrop.
    if (backdrop_w > 0 && backdrop_h > 0) {
        SurfacePtr backdrop = create_surface(backdrop_w, backdrop_h);
        fill_rect(backdrop.get(), {0, 0, backdrop_w, backdrop_h}, SDL_Color{10, 20, 90, 255});
        fill_rect(backdrop.get(), {0, 0, 1, 1}, SDL_Color{250, 0, 250, 255});  // marks the top-left pixel
        IMG_SavePNG(backdrop.get(), (maps_dir() + "/world_test/world_test.png").c_str());
    }
    // The base is switched only after every file is written; old_base_ lets the destructor put the
    // previous one back.
    set_resource_base(base_);
}

MapTree::~MapTree() {
    set_resource_base(old_base_);
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(base_, ignored);
}

std::string MapTree::maps_dir() const { return base_ + "/client/assets/maps"; }

void MapTree::write_file(const std::string& relative, const std::string& text) const {
    const fs::path path = fs::path(base_) / relative;
    fs::create_directories(path.parent_path());
    // The temporary stream flushes and closes at the end of the statement; write failures are not
    // reported.
    std::ofstream(path) << text;
}

std::shared_ptr<Player> make_player(const Json& char_id) {
    Json record = {{"id", char_id}, {"name", "Tester"}, {"x", 1200}, {"y", 895}, {"stats", {{"HP", 50}}}};
    // Position, ground contact, vertical speed and the spawned flag are set directly after
    // construction, so the player starts standing and spawned whatever from_dict derives from the
    // record.
    auto player = std::make_shared<Player>(Player::from_dict(record));
    player->x = 1200;
    player->y = 895;
    player->on_ground = true;
    player->dy = 0;
    player->spawned = true;
    return player;
}

}  // namespace vd::test
