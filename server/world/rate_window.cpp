#include "server/world/rate_window.h"

namespace vd {

bool RateWindow::allow(double now) {
    // Once full, next_ holds the oldest of the counted events.
    if (counted_ == times_.size() && now - times_[next_] < window_) return false;
    times_[next_] = now;
    next_ = (next_ + 1) % times_.size();
    if (counted_ < times_.size()) ++counted_;
    return true;
}

bool RateWindow::idle(double now) const {
    if (counted_ == 0) return true;
    const std::size_t newest = (next_ + times_.size() - 1) % times_.size();
    return now - times_[newest] >= window_;
}

}  // namespace vd
