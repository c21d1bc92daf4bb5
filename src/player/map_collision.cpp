#include "player/map_collision.h"

#include "common/tmx_map.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace vd {

namespace {

// "collision" as a boolean property, or written as the text "true".
bool is_collision_layer(const TmxLayer& layer) {
    if (auto flag = layer.properties.get_bool("collision")) return *flag;
    if (auto text = layer.properties.get_string("collision")) {
        std::string lower = *text;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return lower == "true";
    }
    return false;
}

}  // namespace

MapCollision MapCollision::from_tmx(const TmxMap& map) {
    MapCollision view;
    view.tile_width = map.tilewidth;
    view.tile_height = map.tileheight;
    view.width = map.width;
    view.height = map.height;
    for (const TmxLayer* layer : map.visible_tile_layers()) {
        if (!is_collision_layer(*layer)) continue;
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
    const auto index = static_cast<std::size_t>(row * width + column);
    return index < tiles.size() ? tiles[index] : 0;
}

bool MapCollision::solid_at(double px, double py) const {
    if (tile_width <= 0 || tile_height <= 0 || !std::isfinite(px) || !std::isfinite(py)) return false;
    const double column = std::floor(px / tile_width);
    const double row = std::floor(py / tile_height);
    // Far outside any layer: nothing there (also keeps the conversion below defined).
    if (column < -1.0 || row < -1.0 || column > 1e9 || row > 1e9) return false;
    for (const Layer& layer : layers) {
        if (layer.at(static_cast<long long>(column), static_cast<long long>(row)) != 0) return true;
    }
    return false;
}

}  // namespace vd
