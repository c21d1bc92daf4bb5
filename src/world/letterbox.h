#pragma once
// Where the 1920 by 1080 world image sits in a window of any size, with black bars.
#include <utility>

namespace vd {

class Letterbox {
public:
    static constexpr int BASE_WIDTH = 1920;
    static constexpr int BASE_HEIGHT = 1080;

    // The letterbox of a window of window_width by window_height pixels.
    static Letterbox for_window(int window_width, int window_height);

    // A window pixel as a position on the world surface (outside it when on a black bar).
    std::pair<int, int> window_to_virtual(int window_x, int window_y) const;

    int scaled_width = BASE_WIDTH;
    int scaled_height = BASE_HEIGHT;
    int x_offset = 0;
    int y_offset = 0;
};

}  // namespace vd
