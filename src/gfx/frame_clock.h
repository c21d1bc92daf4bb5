#pragma once
#include <SDL.h>

namespace vd {

// Keeps a loop at a frame rate and reports the time between frames.
class FrameClock {
public:
    FrameClock();
    // Waits until 1/fps seconds have passed since the previous tick; returns the elapsed milliseconds.
    int tick(int fps);

private:
    Uint64 last_;
};

}  // namespace vd
