#pragma once
// Colour masks: an image in which every field of a screen is painted in one flat colour of its own.
// A mask is scaled by copying the nearest source pixel (never blending), read as opaque RGB, and
// scanned either for the bounding box of each colour or for the exact pixels of each colour with
// the separate 4-connected patches of one colour kept apart.
#include "gfx/surface.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace vd {

struct MaskRgb {
    Uint8 r = 0, g = 0, b = 0;
    bool operator==(const MaskRgb&) const = default;
};

// Smallest and largest column and row of one colour (all inclusive).
struct MaskBounds {
    int min_x = 0, min_y = 0, max_x = 0, max_y = 0;
};

class ColourMask {
public:
    // The pixels of one field: for each row of its bounding box, the runs of columns it covers.
    class Region {
    public:
        Region() = default;
        bool empty() const { return count_ == 0; }
        std::size_t pixel_count() const { return count_; }
        bool contains(int x, int y) const;
        // Smallest box holding every pixel (width and height count the pixels); {0,0,0,0} when empty.
        SDL_Rect bounding_box() const { return box_; }
        // Blends `colour` (with its alpha) over every pixel of the region on `target`.
        void blend_onto(SDL_Surface* target, SDL_Color colour) const;

    private:
        friend class ColourMask;
        struct Run {
            int y, x0, x1;  // inclusive columns
        };
        // Runs in any order; they must not overlap.
        explicit Region(std::vector<Run> runs);
        SDL_Rect box_{0, 0, 0, 0};
        std::vector<std::uint32_t> row_start_;  // box_.h + 1 offsets into runs_
        std::vector<Run> runs_;                 // sorted by row, then column
        std::size_t count_ = 0;
    };

    // The scan result of the region form: one region per button colour (empty when the colour is
    // missing) and the slot patches, ordered by their top row (ties left to right), at most the cap.
    struct Regions {
        std::vector<Region> buttons;
        std::vector<Region> slots;
    };

    // The mask as loaded, seen scaled (nearest pixel) to width by height. The scaled mask is not
    // stored: every read maps back to the source pixel. `loaded` must outlive this object.
    ColourMask(const SDL_Surface* loaded, int width, int height);
    // A mask at its own size. `mask` must outlive this object.
    explicit ColourMask(const SDL_Surface* mask);

    int width() const { return w_; }
    int height() const { return h_; }
    MaskRgb at(int x, int y) const;

    // For each colour, in order, the bounds of all its pixels; nothing when it does not occur.
    // One pass over the mask whatever the number of colours.
    std::vector<std::optional<MaskBounds>> bounds(const std::vector<MaskRgb>& colours) const;

    // Button masks and slot patches. A slot patch grows from a pixel of `slot` to its right, left,
    // lower and upper neighbours of exactly that colour; diagonal neighbours do not join.
    Regions regions(const std::vector<MaskRgb>& buttons, MaskRgb slot, std::size_t max_slots) const;

private:
    void _attach(const SDL_Surface* mask, int width, int height);
    const std::uint32_t* _source_row(int y) const;
    std::uint32_t _value(const std::uint32_t* source_row, int x) const { return source_row[xs_[static_cast<std::size_t>(x)]] & 0x00FFFFFFu; }

    SurfacePtr converted_;              // an ARGB8888 copy when the mask was in another format
    const SDL_Surface* source_ = nullptr;
    int w_ = 0, h_ = 0;
    std::vector<int> xs_, ys_;          // scaled column and row -> source column and row
};

}  // namespace vd
