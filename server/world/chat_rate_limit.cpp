#include "server/world/chat_rate_limit.h"

namespace vd {

bool ChatRateLimit::allow(double now) {
    // times_ is a ring: once full, next_ holds the oldest of the last LINES counted lines.
    if (counted_ == LINES && now - times_[next_] < WINDOW) return false;
    times_[next_] = now;
    next_ = (next_ + 1) % LINES;
    if (counted_ < LINES) ++counted_;
    return true;
}

}  // namespace vd
