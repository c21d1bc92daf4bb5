#include "sound/sound_placement.h"

#include <algorithm>
#include <cmath>

namespace vd {

std::optional<SoundPlacement> SoundPlacement::in_view(double x, double y, SDL_Rect view) {
    if (!std::isfinite(x) || !std::isfinite(y) || view.w <= 0 || view.h <= 0) return std::nullopt;
    const double dx = x - (view.x + view.w / 2.0);
    const double dy = y - (view.y + view.h / 2.0);
    const double distance = std::hypot(dx, dy);
    if (distance > view.w) return std::nullopt;
    SoundPlacement placement;
    placement.pan = std::clamp(dx / (view.w / 2.0), -1.0, 1.0) * MAX_PAN;
    placement.gain = 1.0 - (1.0 - FAR_GAIN) * distance / view.w;
    return placement;
}

// A balance law: the middle is full on both sides, and panning turns the other side down.
Uint8 SoundPlacement::left_level() const {
    return static_cast<Uint8>(std::lround(255.0 * std::clamp(1.0 - pan, 0.0, 1.0)));
}

Uint8 SoundPlacement::right_level() const {
    return static_cast<Uint8>(std::lround(255.0 * std::clamp(1.0 + pan, 0.0, 1.0)));
}

}  // namespace vd
