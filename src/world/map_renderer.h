#pragma once
// The tile layers of a loaded map, ready to draw: every tile image is cut from its tileset once,
// flipped as its cell says and kept in the display's pixel format, so drawing a cell is a copy.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/tmx_map.h"
#include "gfx/surface.h"
#include "world/tile_chunks.h"

namespace vd {

class MapRenderer {
public:
    // Prepares the images of every tile the visible tile layers use. A tileset image that cannot
    // be loaded throws TmxError naming the image file.
    explicit MapRenderer(const TmxMap& map);

    // Draws the visible tile layers in file order, cell (c, r) at (c * tilewidth - cam_x,
    // r * tileheight - cam_y); cells outside the target are skipped. Grid-sized tiles are drawn
    // from pre-composed chunks (the same picture), composed the first time they come into view.
    // With `under` (an opaque ARGB8888 picture of the target's size, such as the backdrop), the
    // target is first given `under`'s pixels: in one pass with the opaque tiles where it can.
    // With `rows` (a flag per target row), the chunks may leave the rows flagged 0 as they were.
    void draw(SDL_Surface* target, int cam_x, int cam_y, const SDL_Surface* under = nullptr,
              const Uint8* rows = nullptr) const;
    // The same picture, drawn tile by tile.
    void draw_tiles(SDL_Surface* target, int cam_x, int cam_y) const;

    // The prepared image of a raw cell value (flags included), or null for 0 and unknown ids.
    const SDL_Surface* tile_image(std::uint32_t raw) const;
    std::size_t prepared_tile_count() const { return tiles_.size(); }

    // True when every pixel of the surface (ARGB8888) is fully opaque.
    static bool fully_opaque(const SDL_Surface* surface);

    // Cuts one tile out of a sheet and applies the id's flips (a diagonal flip swaps the sides).
    static SurfacePtr cut_tile(const SDL_Surface* sheet, const TmxRect& rect, const TmxGid& gid);

private:
    struct Layer {
        int width = 0;
        int height = 0;
        std::vector<const SDL_Surface*> cells;  // row by row; null for empty cells
    };

    const SDL_Surface* prepare(const TmxMap& map, std::uint32_t raw);
    const SDL_Surface* sheet(const std::string& path, const std::string& transparent_color);

    int tile_width_ = 0;
    int tile_height_ = 0;
    int overhang_x_ = 0;  // how far the widest tile reaches right of its cell
    int overhang_y_ = 0;  // how far the tallest tile reaches below its cell
    std::unordered_map<std::uint32_t, SurfacePtr> tiles_;
    std::unordered_map<std::string, SurfacePtr> sheets_;  // only while preparing
    std::vector<Layer> layers_;
    std::unique_ptr<TileChunks> chunks_;  // composed lazily as the camera shows them
};

}  // namespace vd
