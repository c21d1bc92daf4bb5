/*
 * Keeps one process-wide cache, guarded by a single mutex, of three things: sheets by path, cut
 * frame lists by sheet pointer, count and frame width, and prepared frames by frame pointer,
 * mirroring and size. Each lookup holds the lock only to search and to insert. The cutting, or the
 * mirror, scale and trim work, runs outside the lock, so two callers asking for one key at once
 * may both do the work, and emplace then keeps whichever entry was stored first. Prepared frames
 * are trimmed to their visible pixels and, when all of those are fully opaque, run-length encoded.
 */
#include "entities/enemy_sheet_cache.h"

#include "gfx/raster.h"

#include <algorithm>

namespace vd {

namespace {

// Reads the alpha of one 32-bit pixel. pitch / 4 turns the byte stride of a row into a stride in
// pixels, so only 4-byte-per-pixel surfaces that need no locking may be passed.
Uint8 alpha_at(const SDL_Surface* s, int x, int y) {
    const Uint32 pixel = static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
    return static_cast<Uint8>((pixel & s->format->Amask) >> s->format->Ashift);
}

}  // namespace

// Blending a pixel of alpha 0 changes nothing, so the fully transparent margins are cut away. When
// every other pixel is opaque, run-length encoding skips the transparent runs and copies the opaque
// ones: the same result as the plain blend, several times faster. Frames with translucent pixels
// keep the plain blend, whose treatment of the destination's alpha the encoded blit would change.
DrawnFrame prepare_for_drawing(SurfacePtr frame) {
    // Null frames, formats other than 4 bytes per pixel and surfaces that must be locked are
    // passed through whole at offset 0,0, since alpha_at could not read them.
    if (!frame || frame->format->BytesPerPixel != 4 || SDL_MUSTLOCK(frame.get())) return {share(std::move(frame)), 0, 0};
    // Starts with an empty box (left past the right edge, right at -1), so the first visible pixel
    // sets all four edges.
    int left = frame->w, right = -1, top = frame->h, bottom = -1;
    bool translucent = false;
    for (int y = 0; y < frame->h; ++y)
        for (int x = 0; x < frame->w; ++x) {
            const Uint8 a = alpha_at(frame.get(), x, y);
            if (a == 0) continue;
            translucent = translucent || a != 255;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    // No pixel has alpha above 0: the result is an empty DrawnFrame, whose null surface tells the
    // drawer there is nothing to show.
    if (right < 0) return {};
    // Visible pixels spanning columns 3..12 and rows 5..20 give dx 3, dy 5 and a kept surface of
    // 10 x 16.
    DrawnFrame drawn{nullptr, left, top};
    SurfacePtr kept = create_surface(right - left + 1, bottom - top + 1);
    // If the smaller surface cannot be made, the untrimmed frame is used instead, at offset 0,0.
    if (!kept) return {share(std::move(frame)), 0, 0};
    for (int y = top; y <= bottom; ++y) {
        // Copies only columns left..right of each row. Each row is addressed by its own surface's
        // pitch, since the two widths differ.
        const auto* src = static_cast<const Uint8*>(frame->pixels) + y * frame->pitch + left * 4;
        auto* dst = static_cast<Uint8*>(kept->pixels) + (y - top) * kept->pitch;
        std::copy(src, src + (right - left + 1) * 4, dst);
    }
    // Run-length encoding only when every visible pixel is fully opaque.
    if (!translucent) SDL_SetSurfaceRLE(kept.get(), 1);
    drawn.surface = share(std::move(kept));
    return drawn;
}

// Function-local static: built once, on first use, and shared by every caller.
EnemySheetCache& EnemySheetCache::instance() {
    static EnemySheetCache cache;
    return cache;
}

// Null when the path was never stored; a later store_sheet with the same path replaces the entry.
SharedSurface EnemySheetCache::sheet(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = sheets_.find(path);
    return it == sheets_.end() ? nullptr : it->second;
}

void EnemySheetCache::store_sheet(const std::string& path, SharedSurface sheet) {
    std::lock_guard lock(mutex_);
    sheets_[path] = std::move(sheet);
}

FrameList EnemySheetCache::frames(const SharedSurface& sheet, int count, int frame_width,
                                  const std::function<FrameList()>& cut) {
    // The key holds the sheet's raw pointer. The entry also holds the SharedSurface, so that
    // address cannot be freed and reused by another sheet while the entry exists.
    const auto key = std::make_tuple(sheet.get(), count, frame_width);
    {
        std::lock_guard lock(mutex_);
        auto it = frames_.find(key);
        if (it != frames_.end()) return it->second.second;
    }
    // Runs without the lock: cutting can be slow, and if it throws the exception leaves with
    // nothing stored.
    FrameList made = cut();
    std::lock_guard lock(mutex_);
    // emplace leaves an entry in place if another caller stored the same key meanwhile; this
    // caller still returns its own cut.
    frames_.emplace(key, std::make_pair(sheet, made));
    return made;
}

DrawnFrame EnemySheetCache::drawn_frame(const SharedSurface& frame, bool mirrored, int width, int height) {
    // A null frame gives an empty DrawnFrame and is not cached.
    if (!frame) return {};
    const auto key = std::make_tuple(frame.get(), mirrored, width, height);
    {
        std::lock_guard lock(mutex_);
        auto it = drawn_.find(key);
        if (it != drawn_.end()) return it->second.second;
    }
    SurfacePtr result = mirrored ? flip_horizontal(frame.get()) : copy_surface(frame.get());
    // Scales only when the requested size differs, e.g. a 32 x 32 frame asked for at 64 x 64;
    // otherwise the mirror or copy is used as it is.
    if (result && (width != result->w || height != result->h)) result = scale(result.get(), width, height);
    // A failed flip, copy or scale is not stored, so a later call tries again.
    if (!result) return {};
    DrawnFrame drawn = prepare_for_drawing(std::move(result));
    std::lock_guard lock(mutex_);
    drawn_.emplace(key, std::make_pair(frame, drawn));
    return drawn;
}

// Empties all three maps under one lock.
void EnemySheetCache::clear() {
    std::lock_guard lock(mutex_);
    sheets_.clear();
    frames_.clear();
    drawn_.clear();
}

std::size_t EnemySheetCache::sheet_count() const {
    std::lock_guard lock(mutex_);
    return sheets_.size();
}

}  // namespace vd
