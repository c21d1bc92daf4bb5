/*
 * Splits raw cell values into an id and three flip flags and joins them again, and maps each drawn
 * pixel of a flipped tile back to the source pixel it shows.
 */
#include "common/tmx_gid.h"

namespace vd {

TmxGid TmxGid::from_raw(std::uint32_t raw) {
    TmxGid g;
    g.id = raw & ~TMX_FLAG_MASK;
    g.flipped_horizontally = (raw & TMX_FLIPPED_HORIZONTALLY) != 0;
    g.flipped_vertically = (raw & TMX_FLIPPED_VERTICALLY) != 0;
    g.flipped_diagonally = (raw & TMX_FLIPPED_DIAGONALLY) != 0;
    return g;
}

std::uint32_t TmxGid::raw() const {
    std::uint32_t r = id & ~TMX_FLAG_MASK;
    if (flipped_horizontally) r |= TMX_FLIPPED_HORIZONTALLY;
    if (flipped_vertically) r |= TMX_FLIPPED_VERTICALLY;
    if (flipped_diagonally) r |= TMX_FLIPPED_DIAGONALLY;
    return r;
}

std::pair<int, int> TmxGid::drawn_size(int width, int height) const {
    if (flipped_diagonally) return {height, width};
    return {width, height};
}

std::pair<int, int> TmxGid::source_pixel(int x, int y, int width, int height) const {
    auto [dw, dh] = drawn_size(width, height);
    // Mirroring works in drawn coordinates and the transpose comes after. Example: a 16x32 tile
    // flipped diagonally and horizontally draws as 32x16, and drawn (0,0) becomes x=31 and then
    // source (0,31).
    if (flipped_horizontally) x = dw - 1 - x;
    if (flipped_vertically) y = dh - 1 - y;
    if (flipped_diagonally) return {y, x};
    return {x, y};
}

}  // namespace vd
