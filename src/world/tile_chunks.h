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
#include <SDL.h>

#include <memory>
#include <vector>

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

    // Draws the chunks that touch the target (ARGB8888) with the camera at (cam_x, cam_y).
    void draw(SDL_Surface* target, int cam_x, int cam_y);

    std::size_t composed_chunks() const;

private:
    // A row of opaque pixels of pass 0, copied straight onto the target.
    struct Run {
        int y = 0;
        int x = 0;
        int length = 0;
    };
    struct Chunk {
        bool composed = false;
        std::vector<Run> opaque_runs;    // pass 0's opaque pixels, taken out of its image
        std::vector<Uint32> run_pixels;  // the runs' pixels, one after the other
        std::vector<SurfacePtr> passes;  // blended in order after the runs
    };

    void compose(Chunk& chunk, int chunk_col, int chunk_row) const;
    static void copy_runs(const Chunk& chunk, SDL_Surface* target, int left, int top);
    const SDL_Surface* tile_at(const Layer& layer, int col, int row) const;

    std::vector<Layer> layers_;
    int tile_w_;
    int tile_h_;
    int columns_ = 0;  // cells across the widest layer
    int rows_ = 0;
    int chunk_columns_ = 0;
    int chunk_rows_ = 0;
    std::vector<Chunk> chunks_;
};

}  // namespace vd
