#include "entities/enemy_sheet_cache.h"

#include "gfx/raster.h"

namespace vd {

EnemySheetCache& EnemySheetCache::instance() {
    static EnemySheetCache cache;
    return cache;
}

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
    const auto key = std::make_tuple(sheet.get(), count, frame_width);
    {
        std::lock_guard lock(mutex_);
        auto it = frames_.find(key);
        if (it != frames_.end()) return it->second.second;
    }
    FrameList made = cut();
    std::lock_guard lock(mutex_);
    frames_.emplace(key, std::make_pair(sheet, made));
    return made;
}

SharedSurface EnemySheetCache::drawn_frame(const SharedSurface& frame, bool mirrored, int width, int height) {
    if (!frame) return nullptr;
    if (!mirrored && width == frame->w && height == frame->h) return frame;
    const auto key = std::make_tuple(frame.get(), mirrored, width, height);
    {
        std::lock_guard lock(mutex_);
        auto it = drawn_.find(key);
        if (it != drawn_.end()) return it->second.second;
    }
    SurfacePtr result = mirrored ? flip_horizontal(frame.get()) : copy_surface(frame.get());
    if (result && (width != result->w || height != result->h)) result = scale(result.get(), width, height);
    if (!result) return nullptr;
    SharedSurface shared = share(std::move(result));
    std::lock_guard lock(mutex_);
    drawn_.emplace(key, std::make_pair(frame, shared));
    return shared;
}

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
