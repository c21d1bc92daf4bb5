#pragma once
// What the title menu's first frame needs and is slow to make: the backdrop's decoding and the font's
// look-up in the system's font list. A worker makes them while the media layer, the connection, the
// audio and the window come up on the main thread; the menu takes the backdrop when it is built.
#include "gfx/surface.h"

#include <future>
#include <string>

namespace vd {

class StartupPrefetch {
public:
    StartupPrefetch(std::string backdrop_path, std::string font_family);
    StartupPrefetch(const StartupPrefetch&) = delete;
    StartupPrefetch& operator=(const StartupPrefetch&) = delete;
    ~StartupPrefetch();  // waits for the worker

    // The decoded backdrop (null when it could not be read; `error` says why), once: later calls
    // give null without an error.
    SurfacePtr take_backdrop(std::string* error);

private:
    struct Made {
        SurfacePtr backdrop;
        std::string error;
    };
    std::future<Made> made_;
};

}  // namespace vd
