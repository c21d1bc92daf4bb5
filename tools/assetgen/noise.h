// Deterministic pseudo-random numbers and value noise (no global state).
#pragma once

#include <cmath>
#include <cstdint>

namespace vd::gen {

// Integer mixer: alternating xor-shifts and odd multiplications spread every input bit over the
// whole word. Equal inputs always give equal outputs.
inline std::uint32_t hash32(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

inline double hash01(int x, int y, int seed) {
    const std::uint32_t h = hash32(static_cast<std::uint32_t>(x) * 73856093U ^
                                   static_cast<std::uint32_t>(y) * 19349663U ^
                                   static_cast<std::uint32_t>(seed) * 83492791U);
    // Keeps the low 24 bits and divides by 2^24, giving [0, 1) in steps of 2^-24. For example,
    // 0x800000 maps to 0.5.
    return (h & 0xffffff) / static_cast<double>(0x1000000);
}

// Smooth value noise in [0, 1].
inline double value_noise(double x, double y, int seed) {
    const int xi = static_cast<int>(std::floor(x));
    const int yi = static_cast<int>(std::floor(y));
    const double fx = x - xi;
    const double fy = y - yi;
    // Smoothstep, 3t² − 2t³, has zero slope at each lattice point, so neighbouring cells join
    // without creases.
    const double sx = fx * fx * (3 - 2 * fx);
    const double sy = fy * fy * (3 - 2 * fy);
    const double a = hash01(xi, yi, seed);
    const double b = hash01(xi + 1, yi, seed);
    const double c = hash01(xi, yi + 1, seed);
    const double d = hash01(xi + 1, yi + 1, seed);
    // Bilinear blend of the four corner values using the eased weights. The result stays within
    // the corners' range, [0, 1).
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

// Fractal noise of several octaves in [0, 1].
inline double fractal_noise(double x, double y, int seed, int octaves = 4) {
    double sum = 0;
    double amp = 1;
    double norm = 0;
    for (int i = 0; i < octaves; ++i) {
        // Each octave uses its own seed offset, so octaves are not copies of one another at
        // different scales.
        sum += value_noise(x, y, seed + i * 101) * amp;
        norm += amp;
        amp *= 0.5;
        x *= 2;
        y *= 2;
    }
    // Dividing by the summed amplitudes keeps the result in [0, 1). With 4 octaves, norm is 1 +
    // 0.5 + 0.25 + 0.125 = 1.875.
    return sum / norm;
}

// Small sequential generator for choices (xorshift).
class Random {
public:
    // Zero is a fixed point of xorshift, where every `next()` would return 0, so seed 0 becomes 1.
    explicit Random(std::uint32_t seed) : state_(seed ? seed : 1) {}
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    double uniform() { return (next() & 0xffffff) / static_cast<double>(0x1000000); }
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    // Returns a value in [0, n). `n` must be at least 1.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

private:
    std::uint32_t state_;
};

}  // namespace vd::gen
