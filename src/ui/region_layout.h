#pragma once
// The region form of a colour-mask layout (character selection): picture and mask scaled to the
// window; each button is the exact set of its colour's pixels, each separate patch of the slot
// colour is one slot (at most six, topmost first, equal tops left to right).
#include "gfx/colour_mask.h"
#include "gfx/surface.h"

#include <SDL.h>

#include <optional>
#include <string>
#include <vector>

namespace vd {

class RegionLayout {
public:
    static constexpr MaskRgb START_COLOUR{0, 128, 0};
    static constexpr MaskRgb SLOT_COLOUR{176, 224, 230};
    static constexpr MaskRgb RETURN_COLOUR{255, 0, 0};
    static constexpr MaskRgb DELETE_COLOUR{0, 0, 255};
    static constexpr std::size_t MAX_SLOTS = 6;

    // Scales the picture and the mask (nearest pixel, from the mask as loaded) to the window and scans.
    void layout(const SDL_Surface* picture, const SDL_Surface* mask, int window_w, int window_h);
    // Scans a mask that is already at the window's size.
    void scan(const ColourMask& mask);

    const std::vector<ColourMask::Region>& slots() const { return slots_; }
    // The region of "slot{i}", "start_btn", "delete_btn" or "return_btn"; null for any other name.
    const ColourMask::Region* region(const std::string& field) const;
    // The slots in order, then start_btn, delete_btn, return_btn; the first whose region holds the point.
    std::optional<std::string> hit(int x, int y) const;
    // slot0, slot1, ... for each slot, then start_btn, delete_btn, return_btn.
    std::vector<std::string> focus_order() const;
    // The slot index of a field name "slot{i}", nothing for other names.
    static std::optional<std::size_t> slot_index(const std::string& field);

    const SDL_Surface* picture() const { return picture_.get(); }

private:
    SurfacePtr picture_;
    std::vector<ColourMask::Region> slots_;
    ColourMask::Region start_, return_, delete_;
};

}  // namespace vd
