#pragma once
// At most COUNT events within any WINDOW seconds. A refused event does not count, so one who waits
// is let through again once the oldest counted event is WINDOW seconds old.
#include <cstddef>
#include <vector>

namespace vd {

class RateWindow {
public:
    RateWindow(std::size_t count, double window) : times_(count > 0 ? count : 1), window_(window) {}

    // Whether an event at `now` (seconds, never going back) may happen; counts it when it may.
    bool allow(double now);
    // Whether the window has forgotten every counted event by `now`.
    bool idle(double now) const;

private:
    std::vector<double> times_;  // a ring of the counted events, oldest at next_
    double window_;
    std::size_t counted_ = 0;
    std::size_t next_ = 0;
};

}  // namespace vd
