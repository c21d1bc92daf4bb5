#pragma once
// One frame of a sprite sheet. A frame cut from a sheet is cut and scaled the first time it is
// drawn (or its pixels are asked for) and kept from then on; copies share that one surface, so
// every figure with the same look uses the same pixels. Frames a figure never shows (the rows
// facing away and towards the viewer, most idle columns) cost nothing but their share of the sheet.
#include "gfx/surface.h"

#include <memory>
#include <mutex>

namespace vd {

class Frame {
public:
    Frame() = default;
    // A frame that already exists (stand-ins for missing sheets, frames built by hand).
    Frame(SharedSurface surface);  // NOLINT(google-explicit-constructor): frames are surfaces
    // The part `area` of `sheet` (ARGB8888), scaled without smoothing to width x height when first used.
    Frame(SharedSurface sheet, const SDL_Rect& area, int width, int height);

    // The size, without making the frame.
    int width() const;
    int height() const;
    // The frame's pixels, made on first use; null for an empty frame.
    SDL_Surface* get() const;
    SharedSurface surface() const;
    SDL_Surface* operator->() const { return get(); }
    explicit operator bool() const { return state_ != nullptr; }
    // Whether the pixels have been made yet.
    bool made() const;

private:
    struct State;
    const SharedSurface* make() const;
    std::shared_ptr<State> state_;
};

}  // namespace vd
