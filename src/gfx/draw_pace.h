#pragma once
// How often the game draws, by the state of its window: every frame while the window has the
// input focus, at most `unfocused_fps` frames a second while another window has it (0 or less:
// every frame), and not at all while it is minimised or hidden. Only the drawing rests: the loop
// keeps its rate, so messages, input and the world's update go on every frame. A window shown
// again, restored, resized or uncovered draws at once.
#include <SDL.h>

namespace vd {

class DrawPace {
public:
    explicit DrawPace(int unfocused_fps);

    // Follows the window's focus and the events after which its picture must be drawn again.
    void note(const SDL_Event& event);
    // Whether the frame at `now_ms` draws, for a window with SDL's `window_flags`.
    bool draw_now(Uint32 window_flags, double now_ms);
    bool focused() const { return focused_; }

private:
    int unfocused_fps_;
    // A window counts as focused until it is told it lost the focus: a window that never had it
    // (no window manager) draws at the full rate.
    bool focused_ = true;
    double next_due_ms_ = 0.0;  // the earliest frame an unfocused window draws
};

}  // namespace vd
