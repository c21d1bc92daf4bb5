/*
 * Holds the cursor's visibility and the time of its last flip; update flips at most once per call,
 * so a long stall yields just one flip.
 */
#include "ui/cursor_blink.h"

namespace vd {

CursorBlink::CursorBlink(double now) : last_change_(now) {}

bool CursorBlink::update(double now) {
    if (now - last_change_ > BLINK_SECONDS) {
        visible_ = !visible_;
        last_change_ = now;
    }
    return visible_;
}

void CursorBlink::reset(double now) {
    visible_ = true;
    last_change_ = now;
}

}  // namespace vd
