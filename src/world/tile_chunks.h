#pragma once
// The static tile layers of a map, pre-composed in chunks of 8 by 8 cells the first time a chunk
// comes into view, so a frame draws a few large images instead of thousands of tiles.
//
// The picture stays exactly the one drawing the tiles one by one gives. Per pixel, the layers'
// stack is reduced to what reaches the screen: where some layer is opaque, everything below it is
// hidden and the result no longer depends on what lies under the map, so it is composed once (with
// the same blend as the frame's) and stored opaque. Elsewhere the half-transparent pixels are kept
// as they are, in order, one per pass image: pass 0 holds the first of them, pass 1 the second...
// Drawing the passes in order blends each original pixel onto the same colour as before.
//
// A frame writes every pixel of the target once: the opaque colour where the tiles have one, the
// picture under the map elsewhere; only then are the half-transparent pixels blended.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/pixel_blend.h"
#include "gfx/surface.h"

namespace vd {

class TileChunks {
public:
    static constexpr int CHUNK_CELLS = 8;

    // One layer: `cells` row by row, null for an empty cell. Every tile must be exactly
    // tile_w x tile_h in ARGB8888 (check with `can_compose`).
    struct Layer {
        int width = 0;
        int height = 0;
        const std::vector<const SDL_Surface*>* cells = nullptr;
    };

    TileChunks(std::vector<Layer> layers, int tile_w, int tile_h);

    // True when the layers can be composed exactly: every tile grid-sized and ARGB8888.
    static bool can_compose(const std::vector<Layer>& layers, int tile_w, int tile_h);
    // True when a target keeps its colour as ARGB8888 does (ARGB8888, or a window's XRGB8888) and
    // its pixels can be written directly.
    static bool can_draw_onto(const SDL_Surface* target);

    // Draws the tile layers with the camera at (cam_x, cam_y) onto `target` (see can_draw_onto).
    // With `under` (ARGB8888, the target's size), every target pixel ends as the tiles drawn over
    // `under`'s pixel at the same place, whatever the target held; without it, over the target's
    // own picture. With `rows` (one flag per target row), only the rows flagged 1 are written (and
    // only where the half-transparent pixels are blended one by one); the others keep what they held.
    void draw(SDL_Surface* target, int cam_x, int cam_y, const SDL_Surface* under = nullptr, const Uint8* rows = nullptr);

    std::size_t composed_chunks() const;

    // A half-transparent pixel of a chunk, at (x, y) in it.
    struct Partial {
        std::uint16_t x = 0;
        std::uint16_t y = 0;
        Uint32 pixel = 0;
    };

private:
    struct Chunk {
        bool composed = false;
        SurfacePtr opaque;               // the opaque pixels (alpha 255); the rest is 0
        std::vector<SurfacePtr> passes;  // blended in order over the opaque pixels and what is under
        std::vector<std::vector<SDL_Rect>> pass_cells;  // per pass, the cells with something to blend
        std::vector<Partial> partials;   // the passes' pixels, row by row, each row pass after pass
        std::vector<std::uint32_t> row_starts;  // where each chunk row's partials start, and the end
        std::vector<Uint8> alphas;       // the alphas among them, each once
    };
    // The chunks in view: columns and rows, last ones included (empty when last < first).
    struct View {
        int col_begin = 0, col_end = -1, row_begin = 0, row_end = -1;
    };

    View view_of(const SDL_Surface* target, int cam_x, int cam_y) const;
    Chunk& chunk_at(int col, int row);
    void compose(Chunk& chunk, int chunk_col, int chunk_row) const;
    // One target row: the opaque pixels of the chunks in view, `under` between them and around.
    void write_row(SDL_Surface* target, const SDL_Surface* under, int y, int cam_x, int cam_y, const View& view);
    // The formula of SDL's blend for every half-transparent pixel of the chunk onto the target's
    // format; none when one formula does not match them all (the chunk is then blitted).
    PixelBlend::Formula formula_of(const Chunk& chunk, Uint32 target_format);
    // Blends the half-transparent pixels of target row `y`, chunk by chunk, one by one.
    void blend_partials(SDL_Surface* target, int y, int cam_x, int cam_y, const View& view);
    static void blit_passes(const Chunk& chunk, SDL_Surface* target, int left, int top);
    const SDL_Surface* tile_at(const Layer& layer, int col, int row) const;

    std::vector<Layer> layers_;
    int tile_w_;
    int tile_h_;
    int columns_ = 0;  // cells across the widest layer
    int rows_ = 0;
    int chunk_columns_ = 0;
    int chunk_rows_ = 0;
    std::vector<Chunk> chunks_;
    PixelBlend blend_;
    std::vector<PixelBlend::Formula> formulas_;  // per chunk in view, row by row, in this frame
};

}  // namespace vd
