// Colours of the generated pack: RGBA values and a few mixing helpers.
#pragma once

#include <algorithm>
#include <cstdint>

namespace vd::gen {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Rgba&) const = default;
};

constexpr Rgba rgb(int r, int g, int b, int a = 255) {
    return Rgba{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b),
                static_cast<std::uint8_t>(a)};
}

inline std::uint8_t clamp_byte(double v) {
    return static_cast<std::uint8_t>(std::clamp(v + 0.5, 0.0, 255.0));
}

// Linear mix: t = 0 gives a, t = 1 gives b (alpha mixed too).
inline Rgba mix(Rgba a, Rgba b, double t) {
    return Rgba{clamp_byte(a.r + (b.r - a.r) * t), clamp_byte(a.g + (b.g - a.g) * t),
                clamp_byte(a.b + (b.b - a.b) * t), clamp_byte(a.a + (b.a - a.a) * t)};
}

// Brightness change keeping alpha: f > 1 lightens towards a warm white, f < 1 darkens towards a cool dark.
inline Rgba shade(Rgba c, double f) {
    if (f >= 1.0) {
        return mix(c, rgb(255, 246, 220, c.a), std::min(1.0, f - 1.0));
    }
    return mix(c, rgb(18, 14, 32, c.a), std::min(1.0, 1.0 - f));
}

inline Rgba with_alpha(Rgba c, int a) {
    c.a = static_cast<std::uint8_t>(std::clamp(a, 0, 255));
    return c;
}

}  // namespace vd::gen
