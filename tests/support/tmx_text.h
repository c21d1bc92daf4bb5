#pragma once
// TMX text for tests that need a world to stand in.
#include <functional>
#include <string>

namespace vd::test {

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
    std::string ground;
    for (int r = 0; r < ONE_LAYER_MAP_H; ++r) {
        for (int c = 0; c < ONE_LAYER_MAP_W; ++c) {
            ground += solid(r, c) ? "1" : "0";
            if (r != ONE_LAYER_MAP_H - 1 || c != ONE_LAYER_MAP_W - 1) ground += ",";
        }
        ground += "\n";
    }
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.10" orientation="orthogonal" renderorder="right-down" width="60" height="40" tilewidth="32" tileheight="32" infinite="0">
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
