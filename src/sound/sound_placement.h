#pragma once
// Where a sound of the world is heard: panned by its place on the screen and quieter the further it
// is from the middle of the view; not at all beyond one screen width.
#include <SDL.h>

#include <optional>

namespace vd {

struct SoundPlacement {
    static constexpr double MAX_PAN = 0.8;   // the screen's edge is heard mostly, not only, on one side
    static constexpr double FAR_GAIN = 0.3;  // the gain one screen width from the view's middle

    double pan = 0.0;   // -1 left .. +1 right
    double gain = 1.0;  // 0 .. 1

    // A sound at world point (x, y) with the view (world pixels) on screen; nothing when it is more than
    // one view width from the view's middle.
    static std::optional<SoundPlacement> in_view(double x, double y, SDL_Rect view);
    // The mixer's left and right levels (0-255) for the pan.
    Uint8 left_level() const;
    Uint8 right_level() const;
};

}  // namespace vd
