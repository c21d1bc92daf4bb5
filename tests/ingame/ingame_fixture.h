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
#include <SDL_image.h>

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

inline void save_png(const SurfacePtr& s, const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    IMG_SavePNG(s.get(), path.string().c_str());
}

inline SurfacePtr flat(int w, int h, SDL_Color c) {
    SurfacePtr s = create_surface(w, h);
    fill_rect(s.get(), SDL_Rect{0, 0, w, h}, c);
    return s;
}

// A resource base under the system's temporary folder, removed again at the end.
class ResourceTree {
public:
    ResourceTree() {
        media_up();
        old_base_ = resource_base();
        root_ = std::filesystem::temp_directory_path() /
                ("vd_ingame_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++));
        const auto ui = root_ / "client/assets/images/UI";
        save_png(flat(2000, 1000, BACKGROUND_COLOR), ui / "inventory.png");
        SurfacePtr mask = flat(2000, 1000, SDL_Color{0, 0, 0, 255});
        for (const auto& r : painted_regions()) fill_rect(mask.get(), r.rect, r.color);
        // A stray speck of the weapon colour: the larger group must win.
        fill_rect(mask.get(), SDL_Rect{1600, 900, 12, 12}, SDL_Color{0, 255, 0, 255});
        save_png(mask, ui / "inventory_mask.png");
        save_png(flat(32, 32, SDL_Color{220, 40, 40, 255}), root_ / "client/assets/items/sword.png");
        save_png(flat(32, 32, SDL_Color{40, 40, 220, 255}), root_ / "client/assets/items/ring.png");
        set_resource_base(root_.string());
    }
    ~ResourceTree() {
        set_resource_base(old_base_);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    ResourceTree(const ResourceTree&) = delete;
    ResourceTree& operator=(const ResourceTree&) = delete;
    const std::filesystem::path& root() const { return root_; }

    // One tree for the whole test program (writing the pictures is the slow part); points the
    // resource base at it again on every call.
    static const ResourceTree& shared() {
        static ResourceTree tree;
        set_resource_base(tree.root_.string());
        return tree;
    }

private:
    static int& counter() {
        static int n = 0;
        return n;
    }
    std::filesystem::path root_;
    std::string old_base_;
};

}  // namespace vd::testing
