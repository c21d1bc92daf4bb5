#pragma once
// Shared helpers of the in-game window tests: SDL up once, a captured line log, a temporary
// resource tree with an inventory picture, its gear mask and a few icons.
#include "common/json_util.h"
#include "common/print_line.h"
#include "core/resource_path.h"
#include "gfx/media.h"
#include "gfx/raster.h"
#include "gfx/surface.h"

#include <SDL.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace vd::testing {

inline void media_up() {
    static MediaLayer media;
    (void)media;
}

// Collects printed lines while alive.
class LineLog {
public:
    LineLog() { set_line_sink(&LineLog::sink, this); }
    ~LineLog() { set_line_sink(nullptr, nullptr); }
    LineLog(const LineLog&) = delete;
    LineLog& operator=(const LineLog&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    bool contains(const std::string& line) const {
        for (const auto& l : lines()) {
            if (l == line) return true;
        }
        return false;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

private:
    static void sink(std::string_view line, void* self) {
        auto* log = static_cast<LineLog*>(self);
        std::lock_guard lock(log->mutex_);
        log->lines_.emplace_back(line);
    }
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Gear regions painted on the test mask, in background pixels (picture 2000 by 1000).
struct PaintedRegion {
    const char* gear;
    SDL_Color color;
    SDL_Rect rect;
};
inline const std::vector<PaintedRegion>& painted_regions() {
    static const std::vector<PaintedRegion> regions{
        {"Helmet", {255, 255, 0, 255}, {1700, 60, 120, 100}},
        {"Necklace", {255, 128, 0, 255}, {1850, 60, 100, 80}},
        {"Weapon", {0, 255, 0, 255}, {1560, 200, 110, 200}},
        {"Armor", {255, 0, 0, 255}, {1700, 200, 120, 150}},
        {"Shield", {0, 0, 255, 255}, {1850, 200, 110, 200}},
        {"Legs", {0, 128, 128, 255}, {1700, 380, 120, 150}},
        {"Ring Left", {0, 128, 255, 255}, {1560, 430, 80, 80}},
        {"Ring Right", {255, 128, 255, 255}, {1850, 430, 80, 80}},
    };
    return regions;
}
constexpr SDL_Color BACKGROUND_COLOR{40, 30, 20, 255};

inline SurfacePtr flat(int w, int h, SDL_Color c) {
    SurfacePtr s = create_surface(w, h);
    fill_rect(s.get(), SDL_Rect{0, 0, w, h}, c);
    return s;
}

// The resource base of the fixture tree tests/fixtures/ingame, set while alive. Its pictures:
// client/assets/images/UI/inventory.png, 2000 by 1000 of BACKGROUND_COLOR; inventory_mask.png, black
// with painted_regions() and a stray 12 by 12 speck of the weapon colour at (1600, 900), which the
// larger weapon region must beat; client/assets/items/sword.png (220, 40, 40) and ring.png
// (40, 40, 220), 32 by 32.
class ResourceTree {
public:
    ResourceTree() : old_base_(resource_base()) {
        media_up();
        set_resource_base(root_.string());
    }
    ~ResourceTree() { set_resource_base(old_base_); }
    ResourceTree(const ResourceTree&) = delete;
    ResourceTree& operator=(const ResourceTree&) = delete;
    const std::filesystem::path& root() const { return root_; }

private:
    std::string old_base_;
    std::filesystem::path root_ = std::filesystem::path(VALDRENN_FIXTURES) / "ingame";
};

}  // namespace vd::testing
