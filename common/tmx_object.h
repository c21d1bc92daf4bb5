#pragma once
// One object of an object layer.
#include "common/tmx_gid.h"
#include "common/tmx_properties.h"

#include <string>
#include <utility>
#include <vector>

namespace vd {

enum class TmxObjectShape { rectangle, ellipse, point, polygon, polyline, text, tile };

struct TmxObject {
    int id = 0;
    std::string name;  // empty when the object has none
    std::string type;  // "type" attribute (or "class" in newer files); empty when none
    // Top-left corner in map pixels. A tile object is stored by its bottom-left corner; the reader
    // has already moved it up by its height.
    double x = 0;
    double y = 0;
    double width = 0;   // 0 when absent (points)
    double height = 0;
    double rotation = 0;
    bool visible = true;
    TmxGid gid;  // the tile of a tile object (id 0 otherwise), flags split off
    TmxObjectShape shape = TmxObjectShape::rectangle;
    std::vector<std::pair<double, double>> points;  // polygon / polyline, relative to (x, y)
    TmxProperties properties;

    bool is_tile_object() const { return gid.id != 0; }
};

}  // namespace vd
