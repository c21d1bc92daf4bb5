#pragma once
// Process-wide store of enemy sheets and the frames made from them. Many enemies share one sheet:
// it is read from disk once per path, cut once per frame count, and each frame is mirrored and
// scaled once per scale, however many enemies show it.
#include "gfx/surface.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace vd {

using FrameList = std::vector<SharedSurface>;

class EnemySheetCache {
public:
    static EnemySheetCache& instance();

    // The sheet loaded from `path`, or null when it was never stored.
    SharedSurface sheet(const std::string& path) const;
    void store_sheet(const std::string& path, SharedSurface sheet);

    // The frames of `sheet` cut into `count` frames of `frame_width`: `cut` runs the first time only
    // (it may throw; nothing is stored then).
    FrameList frames(const SharedSurface& sheet, int count, int frame_width, const std::function<FrameList()>& cut);

    // `frame` mirrored left to right (when asked) and scaled without smoothing to width x height.
    // The frame itself when neither changes it; null when it cannot be made.
    SharedSurface drawn_frame(const SharedSurface& frame, bool mirrored, int width, int height);

    // Drops everything (tests).
    void clear();
    std::size_t sheet_count() const;

private:
    EnemySheetCache() = default;

    mutable std::mutex mutex_;
    std::map<std::string, SharedSurface> sheets_;
    // Keys hold raw pointers of surfaces the entries keep alive, so they stay unique.
    std::map<std::tuple<const SDL_Surface*, int, int>, std::pair<SharedSurface, FrameList>> frames_;
    std::map<std::tuple<const SDL_Surface*, bool, int, int>, std::pair<SharedSurface, SharedSurface>> drawn_;
};

}  // namespace vd
