#include "player/map_collision.h"

#include <cmath>

namespace vd {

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
