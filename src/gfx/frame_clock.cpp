#include "gfx/frame_clock.h"

#include <chrono>
#include <thread>

namespace vd {

namespace {

double ms_since(Uint64 start) {
    return static_cast<double>(SDL_GetPerformanceCounter() - start) * 1000.0 /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

}  // namespace

FrameClock::FrameClock() : last_(SDL_GetPerformanceCounter()) {}

int FrameClock::tick(int fps) {
    if (fps > 0) {
        // One sleep to the frame's end: the kernel wakes the thread within a few tens of
        // microseconds, so the rate stays even without spinning the processor.
        const double left_ms = 1000.0 / fps - ms_since(last_);
        if (left_ms > 0) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(left_ms));
    }
    const Uint64 now = SDL_GetPerformanceCounter();
    const int elapsed = static_cast<int>(static_cast<double>(now - last_) * 1000.0 /
                                         static_cast<double>(SDL_GetPerformanceFrequency()));
    last_ = now;
    return elapsed;
}

}  // namespace vd
