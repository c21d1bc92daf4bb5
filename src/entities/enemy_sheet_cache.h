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

// A frame as it is drawn: its fully transparent margins cut away (`dx`, `dy` say where the kept
// part sat in the full frame of `width` x `height`).
struct DrawnFrame {
    SharedSurface surface;  // null when nothing of the frame is visible
    int dx = 0;
    int dy = 0;
};

// Cuts away the fully transparent margins of a frame and prepares it for fast drawing.
DrawnFrame prepare_for_drawing(SurfacePtr frame);

class EnemySheetCache {
public:
    static EnemySheetCache& instance();

    // The sheet loaded from `path`, or null when it was never stored.
    SharedSurface sheet(const std::string& path) const;
    void store_sheet(const std::string& path, SharedSurface sheet);

    // The frames of `sheet` cut into `count` frames of `frame_width`: `cut` runs the first time only
    // (it may throw; nothing is stored then).
    FrameList frames(const SharedSurface& sheet, int count, int frame_width, const std::function<FrameList()>& cut);

    // `frame` mirrored left to right (when asked) and scaled without smoothing to width x height,
    // ready for fast drawing with the same picture.
    DrawnFrame drawn_frame(const SharedSurface& frame, bool mirrored, int width, int height);

    // Drops everything (tests).
    void clear();
    std::size_t sheet_count() const;

private:
    EnemySheetCache() = default;

    mutable std::mutex mutex_;
    std::map<std::string, SharedSurface> sheets_;
    // Keys hold raw pointers of surfaces the entries keep alive, so they stay unique.
    std::map<std::tuple<const SDL_Surface*, int, int>, std::pair<SharedSurface, FrameList>> frames_;
    std::map<std::tuple<const SDL_Surface*, bool, int, int>, std::pair<SharedSurface, DrawnFrame>> drawn_;
};

}  // namespace vd
