#pragma once
// One layer of a map: a tile layer, an object layer or an image layer. Layers inside groups are
// listed in file order with the group's visibility folded in.
#include "common/tmx_gid.h"
#include "common/tmx_object.h"
#include "common/tmx_properties.h"
#include "common/tmx_tileset.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vd {

enum class TmxLayerKind { tile, object, image };

class TmxLayer {
public:
    TmxLayerKind kind = TmxLayerKind::tile;
    int id = 0;
    std::string name;
    bool visible = true;
    double opacity = 1.0;
    TmxProperties properties;

    // Tile layers: the grid size in tiles and one raw value (global id with flip flags) per cell,
    // row by row from the top, left to right.
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> cells;

    std::vector<TmxObject> objects;  // object layers, in file order
    TmxImage image;                  // image layers

    bool is_tile_layer() const { return kind == TmxLayerKind::tile; }
    // The raw cell value, 0 outside the grid.
    std::uint32_t raw_at(int column, int row) const;
    // The global id without flags, 0 for an empty cell or outside the grid.
    std::uint32_t gid_at(int column, int row) const { return raw_at(column, row) & ~TMX_FLAG_MASK; }
    TmxGid tile_at(int column, int row) const { return TmxGid::from_raw(raw_at(column, row)); }
};

}  // namespace vd
