/*
 * Draws a frame's background either by copying a kept picture or by calling the caller's compose
 * step. It keeps the composed picture only when the same key was drawn on the previous frame too.
 * `draw` makes that choice on each call, `keep` reuses or reallocates the kept surface to match
 * the target, and `clear` forgets the picture and both keys.
 */
#include "world/background_cache.h"

#include <cstring>

namespace vd {

namespace {

// Copies row by row because the two pitches may differ. Widths and heights come from `from`, so
// `to` must be at least that large. With null `rows` every row is copied; otherwise only rows
// whose flag is nonzero.
void copy_rows(const SDL_Surface* from, SDL_Surface* to, const Uint8* rows = nullptr) {
    const auto row_bytes = static_cast<std::size_t>(from->w) * from->format->BytesPerPixel;
    for (int y = 0; y < from->h; ++y)
        if (!rows || rows[y])
            std::memcpy(static_cast<Uint8*>(to->pixels) + static_cast<std::ptrdiff_t>(y) * to->pitch,
                        static_cast<const Uint8*>(from->pixels) + static_cast<std::ptrdiff_t>(y) * from->pitch, row_bytes);
}

bool copyable(const SDL_Surface* target) { return target && target->pixels && !SDL_MUSTLOCK(target); }

}  // namespace

void BackgroundCache::draw(SDL_Surface* target, const Key& key, const std::function<void(SDL_Surface*)>& compose,
                           const Uint8* rows) {
    last_was_kept_ = false;
    // A target that needs locking or has no pixel memory is composed on every call, and neither
    // key is updated.
    if (!copyable(target)) {
        compose(target);
        return;
    }
    if (kept_ && kept_key_ == key) {
        copy_rows(kept_.get(), target, rows);
        previous_key_ = key;
        last_was_kept_ = true;
        return;
    }
    compose(target);
    // Kept on the second frame at one place: a moving camera never pays for the copy.
    if (previous_key_ == key) keep(target, key);
    previous_key_ = key;
}

void BackgroundCache::keep(const SDL_Surface* target, const Key& key) {
    if (!kept_ || kept_->w != target->w || kept_->h != target->h || kept_->format->format != target->format->format)
        kept_.reset(SDL_CreateRGBSurfaceWithFormat(0, target->w, target->h, 32, target->format->format));
    // When creation failed or the pixel sizes differ, the picture and its key are dropped, so
    // later draws compose again.
    if (!kept_ || kept_->format->BytesPerPixel != target->format->BytesPerPixel) {
        kept_.reset();
        kept_key_.reset();
        return;
    }
    copy_rows(target, kept_.get());
    kept_key_ = key;
}

void BackgroundCache::clear() {
    kept_.reset();
    kept_key_.reset();
    previous_key_.reset();
    last_was_kept_ = false;
}

}  // namespace vd
