#include "gfx/draw_pace.h"

namespace vd {

DrawPace::DrawPace(int unfocused_fps) : unfocused_fps_(unfocused_fps) {}

void DrawPace::note(const SDL_Event& event) {
    if (event.type != SDL_WINDOWEVENT) return;
    switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            focused_ = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            focused_ = true;
            break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            next_due_ms_ = 0.0;  // the picture is gone or stale: the next frame draws
            break;
        default:
            break;
    }
}

bool DrawPace::draw_now(Uint32 window_flags, double now_ms) {
    if (window_flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) {
        next_due_ms_ = 0.0;  // drawn at once when it shows again
        return false;
    }
    const double interval_ms = unfocused_fps_ > 0 ? 1000.0 / unfocused_fps_ : 0.0;
    if (focused_ || interval_ms <= 0.0) {
        next_due_ms_ = now_ms + interval_ms;
        return true;
    }
    if (now_ms < next_due_ms_) return false;
    // Due times step by the interval, so frames of the loop's rate give the chosen rate on average.
    next_due_ms_ += interval_ms;
    if (next_due_ms_ <= now_ms) next_due_ms_ = now_ms + interval_ms;
    return true;
}

}  // namespace vd
