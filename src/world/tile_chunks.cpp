#include "world/tile_chunks.h"

#include <algorithm>
#include <cstring>

namespace vd {

namespace {

Uint32* pixel_row(SDL_Surface* s, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch);
}
const Uint32* pixel_row(const SDL_Surface* s, int y) {
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                           static_cast<std::ptrdiff_t>(y) * s->pitch);
}

// The alpha a tile's pixel is drawn with: a tile drawn as a copy is opaque everywhere.
Uint32 drawn_alpha(const SDL_Surface* tile, Uint32 pixel) {
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetSurfaceBlendMode(const_cast<SDL_Surface*>(tile), &mode);
    return mode == SDL_BLENDMODE_NONE ? 0xFFu : pixel >> 24;
}

}  // namespace

TileChunks::TileChunks(std::vector<Layer> layers, int tile_w, int tile_h)
    : layers_(std::move(layers)), tile_w_(tile_w), tile_h_(tile_h) {
    for (const Layer& layer : layers_) {
        columns_ = std::max(columns_, layer.width);
        rows_ = std::max(rows_, layer.height);
    }
    chunk_columns_ = (columns_ + CHUNK_CELLS - 1) / CHUNK_CELLS;
    chunk_rows_ = (rows_ + CHUNK_CELLS - 1) / CHUNK_CELLS;
    chunks_.resize(static_cast<std::size_t>(chunk_columns_) * static_cast<std::size_t>(chunk_rows_));
}

bool TileChunks::can_compose(const std::vector<Layer>& layers, int tile_w, int tile_h) {
    if (tile_w <= 0 || tile_h <= 0) return false;
    for (const Layer& layer : layers) {
        if (!layer.cells) return false;
        for (const SDL_Surface* tile : *layer.cells)
            if (tile && (tile->w != tile_w || tile->h != tile_h || tile->format->format != SDL_PIXELFORMAT_ARGB8888))
                return false;
    }
    return true;
}

const SDL_Surface* TileChunks::tile_at(const Layer& layer, int col, int row) const {
    if (col >= layer.width || row >= layer.height) return nullptr;
    const std::size_t index = static_cast<std::size_t>(row) * static_cast<std::size_t>(layer.width) +
                              static_cast<std::size_t>(col);
    return index < layer.cells->size() ? (*layer.cells)[index] : nullptr;
}

void TileChunks::compose(Chunk& chunk, int chunk_col, int chunk_row) const {
    chunk.composed = true;
    const int col0 = chunk_col * CHUNK_CELLS;
    const int row0 = chunk_row * CHUNK_CELLS;
    const int cols = std::min(CHUNK_CELLS, columns_ - col0);
    const int rows = std::min(CHUNK_CELLS, rows_ - row0);
    const int w = cols * tile_w_;
    const int h = rows * tile_h_;

    // The layers blended one over the other, exactly as a frame blends them; right wherever an
    // opaque pixel lies under the rest.
    SurfacePtr blended = create_surface(w, h);
    for (const Layer& layer : layers_)
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                if (const SDL_Surface* tile = tile_at(layer, col0 + c, row0 + r)) {
                    SDL_Rect at{c * tile_w_, r * tile_h_, 0, 0};
                    SDL_BlitSurface(const_cast<SDL_Surface*>(tile), nullptr, blended.get(), &at);
                }

    // The chunk's tiles per layer, and whether each is drawn as a copy (opaque everywhere).
    struct Cell {
        const SDL_Surface* tile = nullptr;
        bool copied = false;
    };
    std::vector<Cell> cells(layers_.size() * static_cast<std::size_t>(rows * cols));
    for (std::size_t l = 0; l < layers_.size(); ++l)
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                if (const SDL_Surface* tile = tile_at(layers_[l], col0 + c, row0 + r))
                    cells[(l * static_cast<std::size_t>(rows) + static_cast<std::size_t>(r)) * static_cast<std::size_t>(cols) +
                          static_cast<std::size_t>(c)] = {tile, drawn_alpha(tile, 0) == 0xFFu};

    std::vector<SurfacePtr> passes;
    passes.push_back(create_surface(w, h));
    std::vector<Uint32> partial;
    for (int y = 0; y < h; ++y) {
        const int r = y / tile_h_;
        const int ty = y % tile_h_;
        for (int x = 0; x < w; ++x) {
            const int c = x / tile_w_;
            const int tx = x % tile_w_;
            partial.clear();
            bool opaque = false;
            for (std::size_t l = 0; l < layers_.size(); ++l) {
                const Cell& cell = cells[(l * static_cast<std::size_t>(rows) + static_cast<std::size_t>(r)) *
                                             static_cast<std::size_t>(cols) +
                                         static_cast<std::size_t>(c)];
                if (!cell.tile) continue;
                const Uint32 pixel = pixel_row(cell.tile, ty)[tx];
                const Uint32 alpha = cell.copied ? 0xFFu : pixel >> 24;
                if (alpha == 0xFFu) {
                    opaque = true;  // hides everything drawn before it
                    partial.clear();
                } else if (alpha != 0) {
                    partial.push_back(pixel);
                }
            }
            if (opaque) {
                pixel_row(passes[0].get(), y)[x] = pixel_row(blended.get(), y)[x] | 0xFF000000u;
                continue;
            }
            for (std::size_t i = 0; i < partial.size(); ++i) {
                if (passes.size() <= i) passes.push_back(create_surface(w, h));
                pixel_row(passes[i].get(), y)[x] = partial[i];
            }
        }
    }
    // Runs of opaque pixels in pass 0 are copied row by row; the blend only sees the rest.
    std::vector<Run> runs;
    SDL_Surface* base = passes[0].get();
    for (int y = 0; y < h; ++y) {
        Uint32* row = pixel_row(base, y);
        for (int x = 0; x < w;) {
            if ((row[x] >> 24) != 0xFFu) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < w && (row[x] >> 24) == 0xFFu) ++x;
            runs.push_back({y, start, x - start});
        }
    }
    std::vector<Uint32> run_pixels;
    for (const Run& run : runs) {
        Uint32* row = pixel_row(base, run.y);
        run_pixels.insert(run_pixels.end(), row + run.x, row + run.x + run.length);
        for (int x = run.x; x < run.x + run.length; ++x) row[x] = 0;
    }
    // Pass 0 keeps the run pixels in a compact image of its own.
    chunk.opaque_runs = std::move(runs);
    chunk.run_pixels = std::move(run_pixels);
    std::vector<SurfacePtr> kept;
    for (SurfacePtr& pass : passes) {
        bool any = false;
        for (int y = 0; y < h && !any; ++y)
            for (int x = 0; x < w; ++x)
                if ((pixel_row(pass.get(), y)[x] >> 24) != 0) {
                    any = true;
                    break;
                }
        if (any) kept.push_back(std::move(pass));
    }
    chunk.passes = std::move(kept);
}

void TileChunks::copy_runs(const Chunk& chunk, SDL_Surface* target, int left, int top) {
    const Uint32* source = chunk.run_pixels.data();
    for (const Run& run : chunk.opaque_runs) {
        const Uint32* pixels = source;
        source += run.length;
        const int y = top + run.y;
        if (y < 0 || y >= target->h) continue;
        int x = left + run.x;
        int length = run.length;
        int skip = 0;
        if (x < 0) {
            skip = -x;
            length -= skip;
            x = 0;
        }
        if (x + length > target->w) length = target->w - x;
        if (length <= 0) continue;
        std::memcpy(pixel_row(target, y) + x, pixels + skip, static_cast<std::size_t>(length) * 4);
    }
}

void TileChunks::draw(SDL_Surface* target, int cam_x, int cam_y) {
    if (!target || chunk_columns_ == 0 || chunk_rows_ == 0) return;
    const int chunk_w = CHUNK_CELLS * tile_w_;
    const int chunk_h = CHUNK_CELLS * tile_h_;
    const auto first = [](int from, int step) { return from >= 0 ? from / step : -((-from + step - 1) / step); };
    const int col_begin = std::max(0, first(cam_x, chunk_w));
    const int row_begin = std::max(0, first(cam_y, chunk_h));
    const int col_end = std::min(chunk_columns_ - 1, first(cam_x + target->w - 1, chunk_w));
    const int row_end = std::min(chunk_rows_ - 1, first(cam_y + target->h - 1, chunk_h));
    for (int row = row_begin; row <= row_end; ++row) {
        for (int col = col_begin; col <= col_end; ++col) {
            Chunk& chunk = chunks_[static_cast<std::size_t>(row) * static_cast<std::size_t>(chunk_columns_) +
                                   static_cast<std::size_t>(col)];
            if (!chunk.composed) compose(chunk, col, row);
            copy_runs(chunk, target, col * chunk_w - cam_x, row * chunk_h - cam_y);
            for (const SurfacePtr& pass : chunk.passes) {
                SDL_Rect at{col * chunk_w - cam_x, row * chunk_h - cam_y, 0, 0};
                SDL_BlitSurface(pass.get(), nullptr, target, &at);
            }
        }
    }
}

std::size_t TileChunks::composed_chunks() const {
    return static_cast<std::size_t>(std::count_if(chunks_.begin(), chunks_.end(), [](const Chunk& c) { return c.composed; }));
}

}  // namespace vd
