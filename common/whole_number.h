#pragma once
// Numbers from the server become integers only through these: not-a-number gives 0, and values
// beyond the target's range (1e300, infinities) are pinned to its ends instead of being undefined.
#include <algorithm>
#include <cmath>
#include <limits>

namespace vd {

// Truncated towards zero, pinned to +-9e18.
inline long long whole(double v) {
    if (std::isnan(v)) return 0;
    constexpr double limit = 9.0e18;
    return static_cast<long long>(std::clamp(std::trunc(v), -limit, limit));
}

// Truncated towards zero, pinned to the range of int.
inline int whole_int(double v) {
    if (std::isnan(v)) return 0;
    constexpr double low = std::numeric_limits<int>::min();
    constexpr double high = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(std::trunc(v), low, high));
}

// A drawing position: truncated towards zero and pinned to +-1e9, so that adding sizes and camera
// offsets to it stays inside int.
inline int pixel_int(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::clamp(std::trunc(v), -1.0e9, 1.0e9));
}

}  // namespace vd
