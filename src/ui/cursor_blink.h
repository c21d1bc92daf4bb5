#pragma once

namespace vd {

// The text cursor: visible at first, flipping whenever more than half a second has passed since
// the last flip.
class CursorBlink {
public:
    static constexpr double BLINK_SECONDS = 0.5;

    explicit CursorBlink(double now);
    // One frame's step; returns the visibility after it.
    bool update(double now);
    bool visible() const { return visible_; }
    // When the next update may flip it (it flips once this moment has passed).
    double next_change() const { return last_change_ + BLINK_SECONDS; }
    void reset(double now);

private:
    bool visible_ = true;
    double last_change_ = 0.0;
};

}  // namespace vd
