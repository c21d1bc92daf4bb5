/*
 * A process-wide cache of composed images. Pieces are scaled to their size and blitted onto a new
 * canvas, and the result is cropped to its non-transparent pixels. Entries are keyed by canvas
 * size and each piece's surface address, position and size. Each entry keeps its pieces' surfaces,
 * so those addresses stay in use while the key exists. A mutex guards the map and the byte count;
 * composing runs outside it.
 */
#include "player/composite_cache.h"

#include "gfx/raster.h"

#include <algorithm>
#include <cstring>

namespace vd {

namespace {

// Steps pitch bytes per row and reads the row as 4-byte pixels.
const Uint32* pixel_row(const SDL_Surface* s, int y) {
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                           static_cast<std::ptrdiff_t>(y) * s->pitch);
}

// The smallest rectangle holding every pixel whose alpha is not zero; empty when there is none.
SDL_Rect visible_area(const SDL_Surface* canvas) {
    int left = canvas->w, right = -1, top = canvas->h, bottom = -1;
    for (int y = 0; y < canvas->h; ++y) {
        const Uint32* row = pixel_row(canvas, y);
        int first = -1, last = -1;
        for (int x = 0; x < canvas->w; ++x)
            if (row[x] >> 24) {
                if (first < 0) first = x;
                last = x;
            }
        if (first < 0) continue;
        left = std::min(left, first);
        right = std::max(right, last);
        // Set only at the first row with a visible pixel.
        if (top == canvas->h) top = y;
        bottom = y;
    }
    if (right < 0) return SDL_Rect{0, 0, 0, 0};
    return SDL_Rect{left, top, right - left + 1, bottom - top + 1};
}

SharedSurface cut(const SDL_Surface* canvas, const SDL_Rect& area) {
    SurfacePtr part = create_surface(area.w, area.h);
    if (!part) return nullptr;
    for (int y = 0; y < area.h; ++y)
        std::memcpy(static_cast<Uint8*>(part->pixels) + static_cast<std::ptrdiff_t>(y) * part->pitch,
                    pixel_row(canvas, area.y + y) + area.x, static_cast<std::size_t>(area.w) * 4);
    return share(std::move(part));
}

}  // namespace

CompositeCache& CompositeCache::instance() {
    static CompositeCache cache;
    return cache;
}

CompositeCache::Composite CompositeCache::compose(int canvas_w, int canvas_h, const std::vector<Piece>& pieces) {
    SurfacePtr canvas = create_surface(canvas_w, canvas_h);
    if (!canvas) return {};
    for (const Piece& piece : pieces) {
        // Null pieces, and pieces that fail to scale, are left out without failing the whole
        // image.
        if (!piece.surface) continue;
        const SDL_Surface* source = piece.surface.get();
        SurfacePtr resized;
        if (piece.width != source->w || piece.height != source->h) {
            resized = scale(source, piece.width, piece.height);
            if (!resized) continue;
            source = resized.get();
        }
        blit(source, canvas.get(), piece.x, piece.y);
    }
    const SDL_Rect area = visible_area(canvas.get());
    // A canvas with no visible pixel gives an empty Composite; get still caches it, at cost 0.
    if (area.w == 0) return {};
    // The crop's offset lets the caller place the smaller image where it sat on the canvas.
    return Composite{cut(canvas.get(), area), area.x, area.y};
}

CompositeCache::Composite CompositeCache::get(int canvas_w, int canvas_h, const std::vector<Piece>& pieces) {
    Key key{canvas_w, canvas_h, {}};
    key.pieces.reserve(pieces.size());
    for (const Piece& piece : pieces) key.pieces.emplace_back(piece.surface.get(), piece.x, piece.y, piece.width, piece.height);
    {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(key);
        // The lock is released for composing, so two threads may compose the same key. emplace
        // keeps the first result and returns it to both.
        if (it != entries_.end()) return it->second.composite;
    }
    Entry entry;
    entry.composite = compose(canvas_w, canvas_h, pieces);
    for (const Piece& piece : pieces) entry.sources.push_back(piece.surface);
    const SDL_Surface* image = entry.composite.image.get();
    const std::size_t cost = image ? static_cast<std::size_t>(image->pitch) * static_cast<std::size_t>(image->h) : 0;
    std::lock_guard lock(mutex_);
    // Going over MAX_BYTES drops every entry, not just the oldest.
    if (bytes_ + cost > MAX_BYTES) {
        entries_.clear();
        bytes_ = 0;
    }
    auto [it, inserted] = entries_.emplace(std::move(key), std::move(entry));
    if (inserted) bytes_ += cost;
    return it->second.composite;
}

void CompositeCache::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    bytes_ = 0;
}

std::size_t CompositeCache::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

std::size_t CompositeCache::bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

}  // namespace vd
