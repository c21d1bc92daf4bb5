#pragma once
// How often one character may speak: at most LINES lines within any WINDOW seconds. A refused line
// does not count, so a speaker who waits is heard again once the oldest counted line is WINDOW
// seconds old.
#include <array>
#include <cstddef>

namespace vd {

class ChatRateLimit {
public:
    static constexpr std::size_t LINES = 5;
    static constexpr double WINDOW = 5.0;

    // Whether a line at `now` (seconds, never going back) may go out; counts it when it may.
    bool allow(double now);

private:
    std::array<double, LINES> times_{};  // the counted lines, oldest at next_
    std::size_t counted_ = 0;
    std::size_t next_ = 0;
};

}  // namespace vd
