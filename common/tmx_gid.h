#pragma once
// A cell value of a tile layer: the global tile id in the low bits and the flip flags in the top bits.
#include <cstdint>
#include <utility>

namespace vd {

inline constexpr std::uint32_t TMX_FLIPPED_HORIZONTALLY = 0x80000000u;
inline constexpr std::uint32_t TMX_FLIPPED_VERTICALLY = 0x40000000u;
inline constexpr std::uint32_t TMX_FLIPPED_DIAGONALLY = 0x20000000u;
inline constexpr std::uint32_t TMX_ROTATED_HEXAGONAL_120 = 0x10000000u;  // unused on orthogonal maps
inline constexpr std::uint32_t TMX_FLAG_MASK = 0xF0000000u;

struct TmxGid {
    std::uint32_t id = 0;  // global tile id without flags; 0 = empty cell
    bool flipped_horizontally = false;
    bool flipped_vertically = false;
    bool flipped_diagonally = false;  // the tile is transposed (x and y swapped) before the other flips

    // Splits a raw cell value as stored in the file.
    static TmxGid from_raw(std::uint32_t raw);
    // The raw value again (the hexagonal flag is dropped).
    std::uint32_t raw() const;
    bool flipped() const { return flipped_horizontally || flipped_vertically || flipped_diagonally; }

    // Size of the drawn tile for a source tile of width x height (swapped by a diagonal flip).
    std::pair<int, int> drawn_size(int width, int height) const;
    // For the pixel (x, y) of the drawn tile, the pixel of the source tile (width x height) it shows.
    // Order as the editor applies them: transpose for the diagonal flag, then mirror horizontally,
    // then vertically. A diagonal plus horizontal flip is a quarter turn clockwise.
    std::pair<int, int> source_pixel(int x, int y, int width, int height) const;

    bool operator==(const TmxGid&) const = default;
};

}  // namespace vd
