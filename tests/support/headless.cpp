// Every test program runs on SDL's dummy video and audio drivers unless told otherwise.
#include <cstdlib>

namespace {
struct Headless {
    Headless() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
} headless;
}  // namespace
