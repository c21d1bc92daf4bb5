/*
 * Draws a map's tile layers onto a 32-bit target by composing square chunks of cells when they
 * first come into view. Each chunk splits into an image of fully opaque pixels and a row-sorted
 * list of translucent pixels that are blended over what lies beneath. `draw` finds the visible
 * chunks, composes any that are missing and picks a blend formula for each. For each drawn row it
 * then writes opaque or under pixels and blends that row's partials. Chunks with mixed formulas
 * are blitted pass by pass with SDL afterwards.
 */
#include "world/tile_chunks.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vd {

namespace {

// Rows are stepped by pitch because rows may be padded.
Uint32* pixel_row(SDL_Surface* s, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch);
}
const Uint32* pixel_row(const SDL_Surface* s, int y) {
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                           static_cast<std::ptrdiff_t>(y) * s->pitch);
}

// The alpha a tile's pixel is drawn with: a tile drawn as a copy is opaque everywhere.
Uint32 drawn_alpha(const SDL_Surface* tile, Uint32 pixel) {
    // Returns the pixel's own alpha unless the tile's blend mode is NONE, in which case SDL copies
    // the tile and every pixel covers what is beneath. compose passes pixel 0, so the result tests
    // the mode alone.
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetSurfaceBlendMode(const_cast<SDL_Surface*>(tile), &mode);
    return mode == SDL_BLENDMODE_NONE ? 0xFFu : pixel >> 24;
}

}  // namespace

TileChunks::TileChunks(std::vector<Layer> layers, int tile_w, int tile_h)
    : layers_(std::move(layers)), tile_w_(tile_w), tile_h_(tile_h) {
    // The grid spans the widest and tallest layer; a smaller layer simply has no tiles past its
    // edge (see tile_at).
    for (const Layer& layer : layers_) {
        columns_ = std::max(columns_, layer.width);
        rows_ = std::max(rows_, layer.height);
    }
    // Ceiling division: e.g. with 16 cells per chunk, 70 columns give 5 chunk columns, the last 6
    // cells wide.
    chunk_columns_ = (columns_ + CHUNK_CELLS - 1) / CHUNK_CELLS;
    chunk_rows_ = (rows_ + CHUNK_CELLS - 1) / CHUNK_CELLS;
    chunks_.resize(static_cast<std::size_t>(chunk_columns_) * static_cast<std::size_t>(chunk_rows_));
}

// True only when every non-null tile has exactly the given size and the ARGB8888 format, because
// compose reads tile pixels as packed words at fixed offsets. A layer without cells, or a
// non-positive tile size, fails.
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
    // Cells beyond a layer's own size, or past the end of its cell vector, count as empty.
    if (col >= layer.width || row >= layer.height) return nullptr;
    const std::size_t index = static_cast<std::size_t>(row) * static_cast<std::size_t>(layer.width) +
                              static_cast<std::size_t>(col);
    return index < layer.cells->size() ? (*layer.cells)[index] : nullptr;
}

void TileChunks::compose(Chunk& chunk, int chunk_col, int chunk_row) const {
    chunk.composed = true;
    const int col0 = chunk_col * CHUNK_CELLS;
    const int row0 = chunk_row * CHUNK_CELLS;
    // Chunks on the right and bottom edges may hold fewer cells, so their images are smaller.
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
    // Layers are walked bottom to top. An opaque pixel drops the translucent ones gathered below
    // it, so `partial` ends as the translucent pixels above the topmost opaque one, in layer
    // order. Fully transparent pixels are ignored.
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
                // Over an opaque pixel the SDL composite is exact. It is stored with alpha forced
                // to 0xFF, which the split below relies on.
                pixel_row(passes[0].get(), y)[x] = pixel_row(blended.get(), y)[x] | 0xFF000000u;
                continue;
            }
            // With no opaque pixel, the i-th translucent pixel goes to pass i; e.g. two
            // half-transparent tiles stacked over nothing fill passes 0 and 1 there. Passes are
            // created on demand, so their count is the deepest such stack in the chunk.
            for (std::size_t i = 0; i < partial.size(); ++i) {
                if (passes.size() <= i) passes.push_back(create_surface(w, h));
                pixel_row(passes[i].get(), y)[x] = partial[i];
            }
        }
    }
    // Pass 0's opaque pixels go to an image of their own, written with what lies under the map;
    // the blend only sees the rest.
    chunk.opaque = create_surface(w, h);
    // Only alpha 0xFF pixels move to chunk.opaque. Zeroing them leaves pass 0 holding translucent
    // pixels only.
    for (int y = 0; y < h; ++y) {
        Uint32* from = pixel_row(passes[0].get(), y);
        Uint32* to = pixel_row(chunk.opaque.get(), y);
        for (int x = 0; x < w; ++x)
            if ((from[x] >> 24) == 0xFFu) {
                to[x] = from[x];
                from[x] = 0;
            }
    }
    // Only the cells of a pass that hold something are blended.
    for (SurfacePtr& pass : passes) {
        // Cells with at least one visible pixel, so that blit_passes skips empty tiles.
        std::vector<SDL_Rect> cells_with_pixels;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                bool any = false;
                for (int y = r * tile_h_; y < (r + 1) * tile_h_ && !any; ++y) {
                    const Uint32* row = pixel_row(pass.get(), y);
                    for (int x = c * tile_w_; x < (c + 1) * tile_w_; ++x)
                        if ((row[x] >> 24) != 0) {
                            any = true;
                            break;
                        }
                }
                if (any) cells_with_pixels.push_back(SDL_Rect{c * tile_w_, r * tile_h_, tile_w_, tile_h_});
            }
        // An empty pass, e.g. pass 0 when every pixel was opaque, is dropped, which keeps passes
        // and pass_cells the same length.
        if (cells_with_pixels.empty()) continue;
        for (int y = 0; y < h; ++y) {
            const Uint32* row = pixel_row(pass.get(), y);
            for (int x = 0; x < w; ++x) {
                const auto alpha = static_cast<Uint8>(row[x] >> 24);
                if (alpha == 0) continue;
                chunk.partials.push_back({static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), row[x]});
                // The chunk's distinct alphas, which formula_of checks.
                if (std::find(chunk.alphas.begin(), chunk.alphas.end(), alpha) == chunk.alphas.end())
                    chunk.alphas.push_back(alpha);
            }
        }
        chunk.passes.push_back(std::move(pass));
        chunk.pass_cells.push_back(std::move(cells_with_pixels));
    }
    // Row by row, so that a frame blends each row's pixels while the row is fresh in the cache; a
    // stable sort keeps the passes' order at each pixel.
    std::stable_sort(chunk.partials.begin(), chunk.partials.end(),
                     [](const Partial& a, const Partial& b) { return a.y < b.y; });
    // Offsets as in a counting sort: row_starts[y] to row_starts[y+1] bound row y's partials. E.g.
    // partials in rows 0, 0 and 2 of a 3-row chunk give counts {0,2,0,1}, then sums {0,2,2,3}.
    chunk.row_starts.assign(static_cast<std::size_t>(h) + 1, 0);
    for (const Partial& p : chunk.partials) ++chunk.row_starts[static_cast<std::size_t>(p.y) + 1];
    for (std::size_t y = 1; y < chunk.row_starts.size(); ++y) chunk.row_starts[y] += chunk.row_starts[y - 1];
}

bool TileChunks::can_draw_onto(const SDL_Surface* target) {
    // Only an unlocked surface with direct 32-bit xRGB or ARGB pixels can be written word by word;
    // a surface that needs locking is refused.
    if (!target || !target->pixels || SDL_MUSTLOCK(target)) return false;
    const SDL_PixelFormat* f = target->format;
    return f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000u && f->Gmask == 0x0000FF00u && f->Bmask == 0x000000FFu &&
           (f->Amask == 0xFF000000u || f->Amask == 0);
}

TileChunks::View TileChunks::view_of(const SDL_Surface* target, int cam_x, int cam_y) const {
    const int chunk_w = CHUNK_CELLS * tile_w_;
    const int chunk_h = CHUNK_CELLS * tile_h_;
    // Floor division: with a chunk width of 256, cam_x -10 gives -1, which the max clamps to 0. An
    // end below the begin leaves the view empty, and the loops over it do nothing.
    const auto first = [](int from, int step) { return from >= 0 ? from / step : -((-from + step - 1) / step); };
    View view;
    view.col_begin = std::max(0, first(cam_x, chunk_w));
    view.row_begin = std::max(0, first(cam_y, chunk_h));
    view.col_end = std::min(chunk_columns_ - 1, first(cam_x + target->w - 1, chunk_w));
    view.row_end = std::min(chunk_rows_ - 1, first(cam_y + target->h - 1, chunk_h));
    return view;
}

TileChunks::Chunk& TileChunks::chunk_at(int col, int row) {
    return chunks_[static_cast<std::size_t>(row) * static_cast<std::size_t>(chunk_columns_) + static_cast<std::size_t>(col)];
}

namespace {

// out = the opaque pixel where there is one, otherwise the pixel under it; four at a time.
void select_opaque(Uint32* out, const Uint32* opaque, const Uint32* under, int count) {
    // Tests the alpha bytes of four pixels at once and merges them with the under pixels through a
    // mask. The scalar loop does the remainder, or all of the work without SSE2.
    int i = 0;
#ifdef __SSE2__
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 4 <= count; i += 4) {
        const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(opaque + i));
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(under + i));
        const __m128i keep = _mm_cmpeq_epi32(_mm_and_si128(o, alpha), alpha);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(_mm_and_si128(keep, o), _mm_andnot_si128(keep, u)));
    }
#endif
    for (; i < count; ++i) out[i] = (opaque[i] >> 24) == 0xFFu ? opaque[i] : under[i];
}

// SDL's two blend formulas as function objects, so that blend_row inlines them.
constexpr auto scaled_sum = [](Uint32 s, Uint32 d) { return PixelBlend::scaled_sum(s, d); };
constexpr auto stepped_difference = [](Uint32 s, Uint32 d) { return PixelBlend::stepped_difference(s, d); };

// Blends `partials` (of one chunk row) onto the target row `out`, the chunk's left edge at `left`.
template <typename Blend>
void blend_row(const TileChunks::Partial* begin, const TileChunks::Partial* end, Uint32* out, int left, int width,
               Blend blend) {
    // Partials outside the target's width are skipped. Partials on the same pixel apply in pass
    // order, each over the previous result.
    for (const TileChunks::Partial* p = begin; p != end; ++p) {
        const int x = left + p->x;
        if (x < 0 || x >= width) continue;
        out[x] = blend(p->pixel, out[x]);
    }
}

#ifdef __SSE2__
// blend_row with PixelBlend::scaled_sum, four pixels at a time where four partials in a row fall
// on four different target pixels, left to right, inside the row.
void blend_row_scaled_sum(const TileChunks::Partial* begin, const TileChunks::Partial* end, Uint32* out, int left,
                          int width) {
    // Four partials are blended together only when their target pixels are distinct, strictly
    // increasing and inside [0, width), since no lane sees another lane's result. Any other group,
    // and a tail of fewer than four, goes through blend_row one at a time.
    const TileChunks::Partial* p = begin;
    for (; end - p >= 4; p += 4) {
        const int x0 = left + p[0].x, x1 = left + p[1].x, x2 = left + p[2].x, x3 = left + p[3].x;
        if (x0 < 0 || x3 >= width || x0 >= x1 || x1 >= x2 || x2 >= x3) {
            blend_row(p, p + 4, out, left, width, scaled_sum);
            continue;
        }
        // _mm_set_epi32 takes lanes from high to low, so lane 0 holds p[0].
        const __m128i src = _mm_set_epi32(static_cast<int>(p[3].pixel), static_cast<int>(p[2].pixel),
                                          static_cast<int>(p[1].pixel), static_cast<int>(p[0].pixel));
        const __m128i dst = _mm_set_epi32(static_cast<int>(out[x3]), static_cast<int>(out[x2]), static_cast<int>(out[x1]),
                                          static_cast<int>(out[x0]));
        const __m128i blended = PixelBlend::scaled_sum4(src, dst);
        out[x0] = static_cast<Uint32>(_mm_cvtsi128_si32(blended));
        out[x1] = static_cast<Uint32>(_mm_cvtsi128_si32(_mm_srli_si128(blended, 4)));
        out[x2] = static_cast<Uint32>(_mm_cvtsi128_si32(_mm_srli_si128(blended, 8)));
        out[x3] = static_cast<Uint32>(_mm_cvtsi128_si32(_mm_srli_si128(blended, 12)));
    }
    blend_row(p, end, out, left, width, scaled_sum);
}
#endif

}  // namespace

void TileChunks::write_row(SDL_Surface* target, const SDL_Surface* under, int y, int cam_x, int cam_y, const View& view) {
    Uint32* out = pixel_row(target, y);
    // Without `under`, the target row is its own backdrop: non-opaque pixels keep what the target
    // holds, and fill_under writes nothing.
    const Uint32* below = under ? pixel_row(under, y) : out;
    // `done` stops chunk spans from overwriting each other and lets fill_under copy only the gaps.
    int done = 0;  // target pixels [0, done) are written
    const auto fill_under = [&](int until) {
        if (until <= done) return;
        if (under) std::memcpy(out + done, below + done, static_cast<std::size_t>(until - done) * 4);
        done = until;
    };
    const int world_y = cam_y + y;
    const int chunk_w = CHUNK_CELLS * tile_w_;
    const int chunk_h = CHUNK_CELLS * tile_h_;
    if (world_y >= 0 && world_y < rows_ * tile_h_) {
        const int row = world_y / chunk_h;
        const int chunk_y = world_y - row * chunk_h;
        for (int col = view.col_begin; col <= view.col_end; ++col) {
            const SDL_Surface* opaque = chunk_at(col, row).opaque.get();
            // A chunk shorter than this row, as in the bottom chunk row, adds nothing here.
            if (!opaque || chunk_y >= opaque->h) continue;
            const int left = col * chunk_w - cam_x;
            const int begin = std::max({0, left, done});
            const int end = std::min(target->w, left + opaque->w);
            if (begin >= end) continue;
            fill_under(begin);
            // The source starts (begin - left) pixels into the chunk row. That offset is positive
            // when the chunk begins left of the target or overlaps the previous span.
            select_opaque(out + begin, pixel_row(opaque, chunk_y) + (begin - left), below + begin, end - begin);
            done = end;
        }
    }
    fill_under(target->w);
}

void TileChunks::draw(SDL_Surface* target, int cam_x, int cam_y, const SDL_Surface* under, const Uint8* rows) {
    // An `under` surface must match the target's size and be unlocked ARGB8888, else nothing is
    // drawn.
    if (!can_draw_onto(target) || chunk_columns_ == 0 || chunk_rows_ == 0) return;
    if (under && (under->w != target->w || under->h != target->h || under->format->format != SDL_PIXELFORMAT_ARGB8888 ||
                  SDL_MUSTLOCK(under)))
        return;
    const View view = view_of(target, cam_x, cam_y);
    // One formula per visible chunk, in row-major view order, which blend_partials indexes the
    // same way. Composing here means every visible chunk has its images before any row is written.
    formulas_.clear();
    for (int row = view.row_begin; row <= view.row_end; ++row)
        for (int col = view.col_begin; col <= view.col_end; ++col) {
            Chunk& chunk = chunk_at(col, row);
            if (!chunk.composed) compose(chunk, col, row);
            formulas_.push_back(formula_of(chunk, target->format->format));
        }
    // Each row is written, then its half-transparent pixels are blended while it is in the cache.
    for (int y = 0; y < target->h; ++y) {
        // With a `rows` mask, rows flagged 0 are left unchanged.
        if (rows && !rows[y]) continue;
        write_row(target, under, y, cam_x, cam_y, view);
        blend_partials(target, y, cam_x, cam_y, view);
    }
    // Chunks whose blend SDL computes differently are blitted pass by pass.
    const int chunk_w = CHUNK_CELLS * tile_w_;
    const int chunk_h = CHUNK_CELLS * tile_h_;
    // Walked in the same order formulas_ was filled, so `index` finds each chunk's formula. These
    // blits are not limited by `rows`.
    std::size_t index = 0;
    for (int row = view.row_begin; row <= view.row_end; ++row)
        for (int col = view.col_begin; col <= view.col_end; ++col)
            if (formulas_[index++] == PixelBlend::Formula::none)
                blit_passes(chunk_at(col, row), target, col * chunk_w - cam_x, row * chunk_h - cam_y);
}

PixelBlend::Formula TileChunks::formula_of(const Chunk& chunk, Uint32 target_format) {
    // Nothing to blend: any formula does.
    if (chunk.partials.empty()) return PixelBlend::Formula::scaled_sum;
    // A chunk keeps a fast formula only when all its alphas map to the same one for this target
    // format. A single mismatch returns none, which sends the whole chunk to blit_passes.
    const PixelBlend::Formula formula = blend_.formula_for(chunk.alphas.front(), target_format);
    for (const Uint8 alpha : chunk.alphas)
        if (blend_.formula_for(alpha, target_format) != formula) return PixelBlend::Formula::none;
    return formula;
}

void TileChunks::blend_partials(SDL_Surface* target, int y, int cam_x, int cam_y, const View& view) {
    const int world_y = cam_y + y;
    if (world_y < 0 || world_y >= rows_ * tile_h_) return;
    const int chunk_w = CHUNK_CELLS * tile_w_;
    const int chunk_h = CHUNK_CELLS * tile_h_;
    const int row = world_y / chunk_h;
    const auto chunk_y = static_cast<std::size_t>(world_y - row * chunk_h);
    Uint32* out = pixel_row(target, y);
    const auto columns = static_cast<std::size_t>(view.col_end - view.col_begin + 1);
    // Index of this chunk row's first entry in formulas_.
    std::size_t index = static_cast<std::size_t>(row - view.row_begin) * columns;
    for (int col = view.col_begin; col <= view.col_end; ++col, ++index) {
        const Chunk& chunk = chunk_at(col, row);
        // Skips a chunk too short for this row, whose row_starts has fewer entries.
        if (chunk_y + 1 >= chunk.row_starts.size()) continue;
        const Partial* begin = chunk.partials.data() + chunk.row_starts[chunk_y];
        const Partial* end = chunk.partials.data() + chunk.row_starts[chunk_y + 1];
        const int left = col * chunk_w - cam_x;
        // Chunks marked none get nothing here; draw blits their passes afterwards.
        if (formulas_[index] == PixelBlend::Formula::scaled_sum)
#ifdef __SSE2__
            blend_row_scaled_sum(begin, end, out, left, target->w);
#else
            blend_row(begin, end, out, left, target->w, scaled_sum);
#endif
        else if (formulas_[index] == PixelBlend::Formula::stepped_difference)
            blend_row(begin, end, out, left, target->w, stepped_difference);
    }
}

void TileChunks::blit_passes(const Chunk& chunk, SDL_Surface* target, int left, int top) {
    // Passes go in layer order, so later passes land over earlier ones. Only cells recorded with
    // visible pixels are blitted.
    for (std::size_t p = 0; p < chunk.passes.size(); ++p)
        for (SDL_Rect cell : chunk.pass_cells[p]) {
            SDL_Rect at{left + cell.x, top + cell.y, 0, 0};
            SDL_BlitSurface(chunk.passes[p].get(), &cell, target, &at);
        }
}

std::size_t TileChunks::composed_chunks() const {
    return static_cast<std::size_t>(std::count_if(chunks_.begin(), chunks_.end(), [](const Chunk& c) { return c.composed; }));
}

}  // namespace vd
