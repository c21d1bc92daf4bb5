#pragma once
// The part of a tile map that stops the player: the size of the grid and the collision layers.
#include "common/ground_rule.h"

#include <cstdint>
#include <vector>

namespace vd {

class TmxMap;

struct MapCollision {
    // The collision view of a loaded map: its visible tile layers whose "collision" property is true.
    static MapCollision from_tmx(const TmxMap& map);

    // One tile layer that counts for collision: a visible layer whose "collision" property is true.
    struct Layer {
        int width = 0;   // in tiles
        int height = 0;  // in tiles
        std::vector<std::uint32_t> tiles;  // global tile ids, row by row; 0 is an empty cell

        // The tile at (column, row); 0 outside the layer.
        std::uint32_t at(long long column, long long row) const;
    };

    int tile_width = 0;   // pixels
    int tile_height = 0;  // pixels
    int width = 0;        // the map's width in tiles
    int height = 0;       // the map's height in tiles
    std::vector<Layer> layers;  // in the map's order

    int pixel_width() const { return width * tile_width; }
    int pixel_height() const { return height * tile_height; }
    // True when the point lies on a non-empty cell of any collision layer. Points outside a layer never collide.
    bool solid_at(double px, double py) const;
    // True when any collision layer holds a tile at (column, row).
    bool solid_cell(long long column, long long row) const;
    // Landing, standing and ceilings on this map's collision tiles.
    GroundRule ground_rule() const;
};

}  // namespace vd
