/*
 * Keeps one process-wide cache in which each method holds the single mutex for its whole body, so
 * several threads can find, store and fetch surfaces. Transparent frames and canvases are made on
 * the first request for a size and handed out again after that. Clearing drops sheets and
 * surfaces, then empties the composite cache as well.
 */
#include "player/sprite_sheet_cache.h"

#include "player/composite_cache.h"

namespace vd {

SpriteSheetCache& SpriteSheetCache::instance() {
    static SpriteSheetCache cache;
    return cache;
}

std::optional<SpriteSheetCache::Entry> SpriteSheetCache::find(const Key& key) const {
    std::lock_guard lock(mutex_);
    auto it = sheets_.find(key);
    if (it == sheets_.end()) return std::nullopt;
    // The entry is returned by value, outside the lock's reach.
    return it->second;
}

void SpriteSheetCache::store(const Key& key, Entry entry) {
    std::lock_guard lock(mutex_);
    sheets_.insert_or_assign(key, std::move(entry));
}

SharedSurface SpriteSheetCache::transparent_frame(int w, int h) {
    std::lock_guard lock(mutex_);
    // operator[] adds an empty slot for a new size, which is filled just below.
    SharedSurface& slot = transparent_[{w, h}];
    if (!slot) slot = share(create_surface(w, h));
    return slot;
}

SharedSurface SpriteSheetCache::canvas(int w, int h) {
    std::lock_guard lock(mutex_);
    SharedSurface& slot = canvases_[{w, h}];
    if (!slot) slot = share(create_surface(w, h));
    return slot;
}

void SpriteSheetCache::clear() {
    std::lock_guard lock(mutex_);
    sheets_.clear();
    transparent_.clear();
    canvases_.clear();
    // The composed pictures hold the frames that are gone from here.
    CompositeCache::instance().clear();
}

std::size_t SpriteSheetCache::sheet_count() const {
    std::lock_guard lock(mutex_);
    return sheets_.size();
}

}  // namespace vd
