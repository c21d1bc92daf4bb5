#include "gfx/frame_clock.h"

namespace vd {

FrameClock::FrameClock() : last_(SDL_GetPerformanceCounter()) {}

int FrameClock::tick(int fps) {
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    if (fps > 0) {
        const double frame_ms = 1000.0 / fps;
        double spent = (SDL_GetPerformanceCounter() - last_) * 1000.0 / freq;
        if (spent < frame_ms) SDL_Delay(static_cast<Uint32>(frame_ms - spent));
        // Spin the last fraction of a millisecond for an even rate.
        while ((SDL_GetPerformanceCounter() - last_) * 1000.0 / freq < frame_ms) {
        }
    }
    Uint64 now = SDL_GetPerformanceCounter();
    int elapsed = static_cast<int>((now - last_) * 1000.0 / freq);
    last_ = now;
    return elapsed;
}

}  // namespace vd
