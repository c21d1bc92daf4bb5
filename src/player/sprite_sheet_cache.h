#pragma once
// Process-wide cache of cut and scaled sprite sheets, keyed by the sheet's full path, its grid and
// its scale, so that every figure with the same look uses the same frames. Also holds the shared
// transparent frames and the composite canvases. Safe to use from several threads.
#include "player/player_animation.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>

namespace vd {

class SpriteSheetCache {
public:
    struct Key {
        std::string path;  // resolved full path
        std::optional<int> rows;
        std::optional<int> cols;
        int frame_width = 0;
        int frame_height = 0;
        double scale = 1.0;
        auto tie() const { return std::tie(path, rows, cols, frame_width, frame_height, scale); }
        bool operator<(const Key& o) const { return tie() < o.tie(); }
    };
    struct Entry {
        bool loaded = false;  // false: the sheet could not be loaded, `grid` holds transparent frames
        std::string error;    // the loader's reason when not loaded
        FrameGrid grid;
    };

    static SpriteSheetCache& instance();

    // The cached entry, if the sheet was looked at before.
    std::optional<Entry> find(const Key& key) const;
    void store(const Key& key, Entry entry);

    // One fully transparent frame of a size, shared by every missing sheet of that frame size.
    SharedSurface transparent_frame(int w, int h);
    // A scratch canvas of a size, shared by every figure whose composite has that size. A figure
    // clears it and draws into it only while it draws itself, on the drawing thread.
    SharedSurface canvas(int w, int h);

    // Drops everything (tests, and when the looks in use are gone).
    void clear();
    std::size_t sheet_count() const;

private:
    SpriteSheetCache() = default;
    mutable std::mutex mutex_;
    std::map<Key, Entry> sheets_;
    std::map<std::pair<int, int>, SharedSurface> transparent_;
    std::map<std::pair<int, int>, SharedSurface> canvases_;
};

}  // namespace vd
