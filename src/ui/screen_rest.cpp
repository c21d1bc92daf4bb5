/*
 * Decides for each frame whether a screen redraws: a wake grants SETTLE_FRAMES draws, and a
 * pending deadline becomes a wake once the clock passes it.
 */
#include "ui/screen_rest.h"

#include "core/clock.h"

namespace vd {

bool ScreenRest::due() { return due(now_seconds()); }

bool ScreenRest::due(double now) {
    if (deadline_ >= 0.0 && now > deadline_) {
        deadline_ = -1.0;
        wake();
    }
    if (frames_left_ == 0) return false;
    --frames_left_;
    return true;
}

void ScreenRest::wake_at(double when) {
    if (deadline_ < 0.0 || when < deadline_) deadline_ = when;
}

}  // namespace vd
