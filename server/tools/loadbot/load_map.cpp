/*
 * Builds the run's map as Tiled TMX text and writes it out with the game's data catalogues: the
 * constructor sizes the width from the player count, place gives each bot's standing point,
 * tmx_text lays ground, platforms and spawn points over that same width, and write puts the map
 * and catalogues where the server reads them.
 */
#include "load_map.h"

#include "common/json_util.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vd::bench {

namespace {
// Enemy kinds handed to the platforms in turn, platform p getting KINDS[p % 4].
constexpr const char* KINDS[] = {"slime", "goblin", "wolf", "skeleton"};
constexpr double EDGE_ROOM = 2000;  // pixels of ground beyond the last place
}  // namespace

LoadMap::LoadMap(int players, bool spread) : players_(std::max(1, players)), spread_(spread) {
    // Spread, e.g. 200 players: 2000 + 200 * 320 + 2000 = 68000 px, 2125 tiles; in one place the
    // width is three platform stretches plus the edge room, 5840 px, rounded up to 183 tiles (5856
    // px).
    const double width = spread ? FIRST_PLACE + double(players_) * SPACING + EDGE_ROOM : 3 * PLATFORM_EVERY + EDGE_ROOM;
    width_tiles_ = static_cast<int>(std::ceil(width / TILE));
}

std::pair<double, double> LoadMap::place(int index) const {
    // In one place the players stand within a few pixels of the spawn, so every report is unique.
    if (!spread_) return {SPAWN_X + double(index % 50), STAND_Y};
    return {FIRST_PLACE + double(index) * SPACING, STAND_Y};
}

// Whole stretches only: 5856 px gives 4 platforms and 68000 px gives 53; the leftover part of a
// stretch stays bare.
int LoadMap::platforms() const { return static_cast<int>(pixel_width() / PLATFORM_EVERY); }

int LoadMap::enemies() const { return platforms() * ENEMIES_PER_PLATFORM; }

std::string LoadMap::tmx_text() const {
    // 40 tiles per stretch; the platform covers columns 14 to 25 of each, twelve tiles centred in
    // it.
    const int every = static_cast<int>(PLATFORM_EVERY) / TILE;
    auto solid = [&](int row, int col) {
        if (row >= GROUND_ROW) return true;
        return row == PLATFORM_ROW && col % every >= (every - PLATFORM_TILES) / 2 &&
               col % every < (every + PLATFORM_TILES) / 2 && col / every < platforms();
    };
    std::ostringstream x;
    x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" orientation=\"orthogonal\" "
         "renderorder=\"right-down\" width=\""
      << width_tiles_ << "\" height=\"" << ROWS << "\" tilewidth=\"" << TILE << "\" tileheight=\"" << TILE
      << "\" infinite=\"0\">\n <tileset firstgid=\"1\" name=\"load\" tilewidth=\"" << TILE << "\" tileheight=\"" << TILE
      << "\" tilecount=\"1\" columns=\"1\">\n  <image source=\"load.png\" width=\"" << TILE << "\" height=\"" << TILE
      << "\"/>\n </tileset>\n <layer id=\"1\" name=\"ground\" width=\"" << width_tiles_ << "\" height=\"" << ROWS
      << "\">\n  <properties>\n   <property name=\"collision\" type=\"bool\" value=\"true\"/>\n  </properties>\n"
         "  <data encoding=\"csv\">\n";
    for (int row = 0; row < ROWS; ++row) {
        for (int col = 0; col < width_tiles_; ++col) {
            x << (solid(row, col) ? '1' : '0');
            // A comma after every tile but the very last one, row ends included.
            if (row != ROWS - 1 || col != width_tiles_ - 1) x << ',';
        }
        x << '\n';
    }
    x << "  </data>\n </layer>\n <objectgroup id=\"2\" name=\"spawns\">\n";
    int id = 1;
    x << "  <object id=\"" << id++ << "\" name=\"player_spawn\" x=\"" << SPAWN_X << "\" y=\"" << STAND_Y
      << "\">\n   <point/>\n  </object>\n";
    for (int p = 0; p < platforms(); ++p) {
        // Over the platform's middle: p = 0 gives x 640 and y 608, one tile above the platform's
        // top edge at 640.
        const double centre = (double(p) + 0.5) * PLATFORM_EVERY;
        x << "  <object id=\"" << id++ << "\" name=\"enemy_spawn\" x=\"" << centre << "\" y=\"" << PLATFORM_ROW * TILE - 32
          << "\">\n   <properties>\n    <property name=\"count\" type=\"int\" value=\"" << ENEMIES_PER_PLATFORM
          << "\"/>\n    <property name=\"enemy\" value=\"" << KINDS[p % 4] << "\"/>\n   </properties>\n   <point/>\n  </object>\n";
    }
    x << " </objectgroup>\n</map>\n";
    return x.str();
}

void LoadMap::write(const std::string& maps_dir, const std::string& data_dir, const std::string& source_data_dir) const {
    std::filesystem::create_directories(maps_dir);
    std::filesystem::create_directories(data_dir);
    std::ofstream(std::filesystem::path(maps_dir) / FILE_NAME) << tmx_text();
    std::filesystem::copy_file(std::filesystem::path(source_data_dir) / "items.json",
                               std::filesystem::path(data_dir) / "items.json",
                               std::filesystem::copy_options::overwrite_existing);
    std::ifstream in(std::filesystem::path(source_data_dir) / "enemies.json");
    Json enemies = Json::parse(in, nullptr, false);
    // A catalogue that is not an object with a non-empty maps object ends the write with an
    // exception, after the map and items.json have already been written.
    if (!enemies.is_object() || !enemies.contains("maps") || !enemies["maps"].is_object() || enemies["maps"].empty())
        throw std::runtime_error("the enemy catalogue in " + source_data_dir + " names no map");
    // Only the first entry is replaced; any other maps keep their rules.
    Json& first = enemies["maps"].begin().value();
    first = Json{{"file", FILE_NAME}, {"use_map_spawns", true}, {"spawns", Json::array()}};
    std::ofstream(std::filesystem::path(data_dir) / "enemies.json") << enemies.dump(1);
}

}  // namespace vd::bench
