#include "world/letterbox.h"

namespace vd {

// Integer arithmetic throughout: 1080 * 1920 / 1080 must give exactly 1920, and the divisions
// truncate towards zero like the rounding the layout asks for.
Letterbox Letterbox::for_window(int w, int h) {
    Letterbox box;
    if (w <= 0 || h <= 0) return box;
    const long long W = w;
    const long long H = h;
    if (W * BASE_HEIGHT > H * BASE_WIDTH) {
        // Wider than the world: bars left and right.
        box.scaled_height = h;
        box.scaled_width = static_cast<int>(H * BASE_WIDTH / BASE_HEIGHT);
        box.x_offset = (w - box.scaled_width) / 2;
        box.y_offset = 0;
    } else {
        // Same ratio or narrower: bars above and below.
        box.scaled_width = w;
        box.scaled_height = static_cast<int>(W * BASE_HEIGHT / BASE_WIDTH);
        box.x_offset = 0;
        box.y_offset = (h - box.scaled_height) / 2;
    }
    return box;
}

std::pair<int, int> Letterbox::window_to_virtual(int window_x, int window_y) const {
    if (scaled_width <= 0 || scaled_height <= 0) return {window_x, window_y};
    const long long vx = static_cast<long long>(window_x - x_offset) * BASE_WIDTH / scaled_width;
    const long long vy = static_cast<long long>(window_y - y_offset) * BASE_HEIGHT / scaled_height;
    return {static_cast<int>(vx), static_cast<int>(vy)};
}

}  // namespace vd
