/*
 * Reads one raw cell of a tile layer, giving 0 for cells outside the grid or past the end of the
 * stored data.
 */
#include "common/tmx_layer.h"

namespace vd {

std::uint32_t TmxLayer::raw_at(int column, int row) const {
    if (column < 0 || row < 0 || column >= width || row >= height) return 0;
    std::size_t index = static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                        static_cast<std::size_t>(column);
    return index < cells.size() ? cells[index] : 0;
}

}  // namespace vd
