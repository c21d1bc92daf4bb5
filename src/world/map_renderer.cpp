/*
 * Prepares a map's tile layers for drawing and draws them. The constructor turns each non-empty
 * cell into a pointer to a tile image; `prepare` cuts that image once per distinct cell key,
 * loading and colour-keying tileset sheets on demand through `sheet`. It then drops the sheets
 * and, when TileChunks accepts the layers, builds a chunk composer over the same cell pointers.
 * `draw` uses the chunks when target and underlay fit. Otherwise it copies the underlay itself and
 * falls back to `draw_tiles`, which blits every cell that can reach the target.
 */
#include "world/map_renderer.h"

#include <algorithm>
#include <cstdlib>

#include "common/tmx_error.h"
#include "gfx/image.h"

namespace vd {

namespace {

// Clearing only TMX_ROTATED_HEXAGONAL_120 lets cells that differ just in that bit share one
// prepared image. The other flag bits stay in the key, so each flip of a tile gets its own image.
constexpr std::uint32_t cell_key(std::uint32_t raw) { return raw & ~TMX_ROTATED_HEXAGONAL_120; }

// Rows are `pitch` bytes apart, and `pitch` can exceed w * 4. Widening y before the multiply keeps
// the byte offset from overflowing int on large surfaces.
Uint32* pixel_row(SDL_Surface* s, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch);
}
const Uint32* pixel_row(const SDL_Surface* s, int y) {
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                           static_cast<std::ptrdiff_t>(y) * s->pitch);
}

// "ff00ff" or "#ff00ff": pixels of that colour become transparent.
void apply_colour_key(SDL_Surface* s, const std::string& key) {
    std::string hex = key;
    if (!hex.empty() && hex.front() == '#') hex.erase(0, 1);
    if (hex.size() != 6) return;
    char* end = nullptr;
    const unsigned long rgb = std::strtoul(hex.c_str(), &end, 16);
    // strtoul stops at the first character that is not hex, so a key such as "ff00zz" ends early
    // and is ignored instead of keying a partial value.
    if (end != hex.c_str() + 6) return;
    // Only the low 24 bits are compared and the top byte is ignored. Every match is set to 0,
    // which makes it fully transparent.
    for (int y = 0; y < s->h; ++y) {
        Uint32* row = pixel_row(s, y);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] & 0x00FFFFFFu) == rgb) row[x] = 0;
    }
}

}  // namespace

MapRenderer::MapRenderer(const TmxMap& map) : tile_width_(map.tilewidth), tile_height_(map.tileheight) {
    for (const TmxLayer* layer : map.visible_tile_layers()) {
        Layer prepared;
        prepared.width = layer->width;
        prepared.height = layer->height;
        // The cell count comes from the layer's declared size, with negative sizes treated as 0.
        const std::size_t cell_count =
            static_cast<std::size_t>(std::max(0, layer->width)) * static_cast<std::size_t>(std::max(0, layer->height));
        prepared.cells.assign(cell_count, nullptr);
        // Cells are read only as far as both the declared size and the stored data reach; the rest
        // stay null and draw as empty. Cells whose value without flags is 0 are skipped as well.
        for (std::size_t i = 0; i < std::min(cell_count, layer->cells.size()); ++i) {
            const std::uint32_t raw = layer->cells[i];
            if ((raw & ~TMX_FLAG_MASK) != 0) prepared.cells[i] = prepare(map, raw);
        }
        layers_.push_back(std::move(prepared));
    }
    // Each cut tile is a surface of its own, so the sheets are no longer needed once every cell is
    // prepared.
    sheets_.clear();  // the cut tiles are all that drawing needs
    std::vector<TileChunks::Layer> chunk_layers;
    // The chunk layers point at the `cells` vectors inside layers_, so layers_ must not grow or
    // move after this point.
    for (const Layer& layer : layers_) chunk_layers.push_back({layer.width, layer.height, &layer.cells});
    // When can_compose refuses, chunks_ stays null and every draw goes tile by tile.
    if (TileChunks::can_compose(chunk_layers, tile_width_, tile_height_))
        chunks_ = std::make_unique<TileChunks>(std::move(chunk_layers), tile_width_, tile_height_);
}

// The cache is keyed by path alone. The first request's transparent colour therefore decides the
// sheet's pixels for every later request of that path.
const SDL_Surface* MapRenderer::sheet(const std::string& path, const std::string& transparent_color) {
    auto found = sheets_.find(path);
    if (found != sheets_.end()) return found->second.get();
    std::string error;
    SurfacePtr image = load_image(path, &error);
    if (!image) throw TmxError(path, "cannot load tileset image: " + error);
    if (!transparent_color.empty()) apply_colour_key(image.get(), transparent_color);
    return sheets_.emplace(path, std::move(image)).first->second.get();
}

// Results are remembered per cell key, including null for ids that no tileset holds. Each distinct
// key is therefore resolved only once, however many cells use it.
const SDL_Surface* MapRenderer::prepare(const TmxMap& map, std::uint32_t raw) {
    const std::uint32_t key = cell_key(raw);
    auto found = tiles_.find(key);
    if (found != tiles_.end()) return found->second.get();

    const std::optional<TmxTileSource> source = map.tile_source(key);
    if (!source) {
        tiles_.emplace(key, nullptr);  // an id no tileset holds: drawn as empty
        return nullptr;
    }
    const TmxImage* image = source->tileset ? source->tileset->image_for(source->local_id) : nullptr;
    const SDL_Surface* from = sheet(source->image_path, image ? image->transparent_color : std::string());
    SurfacePtr tile = cut_tile(from, source->rect, source->gid);
    if (tile) {
        // A fully opaque tile is blitted as a plain copy. The overhang tracks tiles larger than
        // the grid: a 32x64 tile on a 32x32 grid raises overhang_y_ to 32. Smaller tiles leave it
        // at 0.
        SDL_SetSurfaceBlendMode(tile.get(), fully_opaque(tile.get()) ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        overhang_x_ = std::max(overhang_x_, tile->w - tile_width_);
        overhang_y_ = std::max(overhang_y_, tile->h - tile_height_);
    }
    return tiles_.emplace(key, std::move(tile)).first->second.get();
}

SurfacePtr MapRenderer::cut_tile(const SDL_Surface* sheet, const TmxRect& rect, const TmxGid& gid) {
    if (!sheet || rect.width <= 0 || rect.height <= 0) return nullptr;
    // A diagonal flip can swap width and height. Each output pixel is then mapped back to its
    // source pixel in the sheet.
    const auto [w, h] = gid.drawn_size(rect.width, rect.height);
    SurfacePtr tile = create_surface(w, h);
    if (!tile) return nullptr;
    for (int y = 0; y < h; ++y) {
        Uint32* out = pixel_row(tile.get(), y);
        for (int x = 0; x < w; ++x) {
            const auto [sx, sy] = gid.source_pixel(x, y, rect.width, rect.height);
            const int px = rect.x + sx;
            const int py = rect.y + sy;
            // A rectangle that runs past the sheet's edge leaves those pixels transparent.
            out[x] = (px >= 0 && py >= 0 && px < sheet->w && py < sheet->h) ? pixel_row(sheet, py)[px] : 0;
        }
    }
    return tile;
}

bool MapRenderer::fully_opaque(const SDL_Surface* s) {
    // Only ARGB8888 surfaces can be judged opaque; any other format returns false, so it keeps
    // blending.
    if (!s || s->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
    for (int y = 0; y < s->h; ++y) {
        const Uint32* row = pixel_row(s, y);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] >> 24) != 0xFF) return false;
    }
    return true;
}

const SDL_Surface* MapRenderer::tile_image(std::uint32_t raw) const {
    auto found = tiles_.find(cell_key(raw));
    return found == tiles_.end() ? nullptr : found->second.get();
}

void MapRenderer::draw(SDL_Surface* target, int cam_x, int cam_y, const SDL_Surface* under, const Uint8* rows) const {
    if (!target) return;
    // The chunk path needs the underlay to be ARGB8888, unlocked and exactly the target's size.
    // Anything else uses the fallback below.
    const bool under_fits = !under || (under->w == target->w && under->h == target->h &&
                                       under->format->format == SDL_PIXELFORMAT_ARGB8888 && !SDL_MUSTLOCK(under));
    if (chunks_ && under_fits && TileChunks::can_draw_onto(target)) {
        chunks_->draw(target, cam_x, cam_y, under, rows);
        return;
    }
    if (under) {
        // The underlay's blend mode is saved, set to none for a plain copy, then restored, so its
        // own mode is unchanged for other draws.
        SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
        SDL_GetSurfaceBlendMode(const_cast<SDL_Surface*>(under), &mode);
        SDL_SetSurfaceBlendMode(const_cast<SDL_Surface*>(under), SDL_BLENDMODE_NONE);
        SDL_BlitSurface(const_cast<SDL_Surface*>(under), nullptr, target, nullptr);
        SDL_SetSurfaceBlendMode(const_cast<SDL_Surface*>(under), mode);
    }
    draw_tiles(target, cam_x, cam_y);
}

void MapRenderer::draw_tiles(SDL_Surface* target, int cam_x, int cam_y) const {
    if (!target || tile_width_ <= 0 || tile_height_ <= 0) return;
    // The cells that can touch the target, tiles larger than the grid included.
    const auto first = [](int from, int step) { return from >= 0 ? from / step : -((-from + step - 1) / step); };
    // Starting back by the overhang keeps tall tiles whose cell lies above or left of the view.
    // With cam_y 100, tile height 32 and overhang_y_ 32, rows start at first(68, 32) = 2, though
    // the view itself begins in row 3.
    const int col_begin = std::max(0, first(cam_x - overhang_x_, tile_width_));
    const int row_begin = std::max(0, first(cam_y - overhang_y_, tile_height_));
    // This is the cell under the last visible pixel: cam_x 0, width 1920 and tile width 32 give
    // first(1919, 32) = 59.
    const int col_end = first(cam_x + target->w - 1, tile_width_);  // inclusive
    const int row_end = first(cam_y + target->h - 1, tile_height_);
    for (const Layer& layer : layers_) {
        // Clamped per layer, since layers may differ in size.
        const int last_row = std::min(row_end, layer.height - 1);
        const int last_col = std::min(col_end, layer.width - 1);
        for (int row = row_begin; row <= last_row; ++row) {
            const std::size_t base = static_cast<std::size_t>(row) * static_cast<std::size_t>(layer.width);
            for (int col = col_begin; col <= last_col; ++col) {
                const SDL_Surface* tile = layer.cells[base + static_cast<std::size_t>(col)];
                if (!tile) continue;
                // Each tile is placed at its cell's top-left corner in target coordinates;
                // SDL_BlitSurface clips what falls outside.
                SDL_Rect at{col * tile_width_ - cam_x, row * tile_height_ - cam_y, 0, 0};
                SDL_BlitSurface(const_cast<SDL_Surface*>(tile), nullptr, target, &at);
            }
        }
    }
}

}  // namespace vd
