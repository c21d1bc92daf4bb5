/*
 * Keeps rendered texts in entries_ and their keys in uses_, most recent first. get moves a hit to
 * the front; on a miss it renders, evicts from the back until the new surface fits, then inserts.
 * bytes_ sums pitch × height of kept surfaces.
 */
#include "gfx/text_cache.h"

#include <utility>

namespace vd {

TextCache::TextCache(std::size_t max_bytes, Render render) : max_bytes_(max_bytes), render_(std::move(render)) {}

std::size_t TextCache::bytes_of(const SDL_Surface* surface) {
    return surface ? static_cast<std::size_t>(surface->pitch) * static_cast<std::size_t>(surface->h) : 0;
}

const SDL_Surface* TextCache::get(int size, const std::string& text, SDL_Color color) {
    // r goes in the top byte and a in the bottom, so the colour compares as one number.
    Key key{size, text, Uint32(color.r) << 24 | Uint32(color.g) << 16 | Uint32(color.b) << 8 | color.a};
    if (auto it = entries_.find(key); it != entries_.end()) {
        uses_.splice(uses_.begin(), uses_, it->second.use);
        return it->second.surface.get();
    }
    SurfacePtr surface = render_(size, text, color);
    if (!surface) return nullptr;
    const std::size_t cost = bytes_of(surface.get());
    // Eviction comes first; a surface larger than max_bytes empties the cache and is still kept.
    make_room(cost);
    uses_.push_front(key);
    bytes_ += cost;
    return entries_.emplace(std::move(key), Entry{std::move(surface), uses_.begin()}).first->second.surface.get();
}

void TextCache::make_room(std::size_t incoming) {
    while (!uses_.empty() && bytes_ + incoming > max_bytes_) {
        auto it = entries_.find(uses_.back());
        bytes_ -= bytes_of(it->second.surface.get());
        entries_.erase(it);
        uses_.pop_back();
    }
}

void TextCache::clear() {
    entries_.clear();
    uses_.clear();
    bytes_ = 0;
}

}  // namespace vd
