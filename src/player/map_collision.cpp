/*
 * Builds the collision view from a parsed TMX map and answers point and cell queries against it.
 * Only visible layers flagged "collision" are kept, and a cell is solid when any of them holds a
 * nonzero gid there.
 */
#include "player/map_collision.h"

#include "common/tmx_map.h"

#include <cmath>

namespace vd {

MapCollision MapCollision::from_tmx(const TmxMap& map) {
    MapCollision view;
    view.tile_width = map.tilewidth;
    view.tile_height = map.tileheight;
    view.width = map.width;
    view.height = map.height;
    for (const TmxLayer* layer : map.visible_tile_layers()) {
        // A layer without the property is treated as not colliding.
        if (!layer->properties.flag("collision").value_or(false)) continue;
        Layer grid;
        grid.width = layer->width;
        grid.height = layer->height;
        grid.tiles = layer->cells;
        view.layers.push_back(std::move(grid));
    }
    return view;
}

std::uint32_t MapCollision::Layer::at(long long column, long long row) const {
    if (column < 0 || row < 0 || column >= width || row >= height) return 0;
    // The bounds check above keeps the index inside width x height; the size check still covers a
    // cell vector shorter than that.
    const auto index = static_cast<std::size_t>(row * width + column);
    return index < tiles.size() ? tiles[index] : 0;
}

bool MapCollision::solid_at(double px, double py) const {
    if (tile_width <= 0 || tile_height <= 0 || !std::isfinite(px) || !std::isfinite(py)) return false;
    const double column = std::floor(px / tile_width);
    const double row = std::floor(py / tile_height);
    // Far outside any layer: nothing there (also keeps the conversion below defined).
    if (column < -1.0 || row < -1.0 || column > 1e9 || row > 1e9) return false;
    return solid_cell(static_cast<long long>(column), static_cast<long long>(row));
}

bool MapCollision::solid_cell(long long column, long long row) const {
    for (const Layer& layer : layers) {
        if (layer.at(column, row) != 0) return true;
    }
    return false;
}

GroundRule MapCollision::ground_rule() const {
    // The lambda captures this, so the GroundRule must not outlive this MapCollision.
    return GroundRule(tile_width, tile_height, [this](long long column, long long row) { return solid_cell(column, row); });
}

}  // namespace vd
