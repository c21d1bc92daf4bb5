#pragma once
// TMX text for tests that need a world to stand in.
#include <functional>
#include <string>

namespace vd::test {

// A layer's tiles as CSV rows: the raw tile value (gid and flip bits) of every row and column.
inline std::string csv_tiles(int width, int height, const std::function<unsigned(int row, int col)>& tile) {
    std::string out;
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            out += std::to_string(tile(r, c));
            if (r != height - 1 || c != width - 1) out += ",";
        }
        out += "\n";
    }
    return out;
}

// A tile layer that the map's collision reads, with its tiles as CSV rows.
inline std::string collision_layer(int id, const std::string& name, int width, int height, const std::string& csv,
                                   bool visible = true) {
    return " <layer id=\"" + std::to_string(id) + "\" name=\"" + name + "\" width=\"" + std::to_string(width) +
           "\" height=\"" + std::to_string(height) + "\"" + (visible ? "" : " visible=\"0\"") + R"(>
  <properties>
   <property name="collision" type="bool" value="true"/>
  </properties>
  <data encoding="csv">
)" + csv + R"(</data>
 </layer>
)";
}

inline constexpr int ONE_LAYER_MAP_W = 60;
inline constexpr int ONE_LAYER_MAP_H = 40;

// 60 by 40 tiles of 32 pixels: one collision layer (tile 1 where `solid` says so) and an object group
// holding `objects`.
inline std::string one_layer_map(const std::function<bool(int row, int col)>& solid, const std::string& objects) {
    const std::string ground =
        csv_tiles(ONE_LAYER_MAP_W, ONE_LAYER_MAP_H, [&](int r, int c) { return solid(r, c) ? 1u : 0u; });
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.10" orientation="orthogonal" renderorder="right-down" width=")" +
           std::to_string(ONE_LAYER_MAP_W) + R"(" height=")" + std::to_string(ONE_LAYER_MAP_H) +
           R"(" tilewidth="32" tileheight="32" infinite="0">
 <tileset firstgid="1" name="tiles" tilewidth="32" tileheight="32" tilecount="2" columns="2">
  <image source="tiles.png" width="64" height="32"/>
 </tileset>
)" + collision_layer(1, "ground", ONE_LAYER_MAP_W, ONE_LAYER_MAP_H, ground) +
           R"( <objectgroup id="2" name="objects">
)" + objects + R"( </objectgroup>
</map>
)";
}

}  // namespace vd::test
