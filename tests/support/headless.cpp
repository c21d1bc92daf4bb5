// Every test program runs on SDL's dummy video and audio drivers unless told otherwise, and the
// screenshots a test takes land in a folder of its own under the temporary folder.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
struct Headless {
    Headless() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        const std::string pictures = (std::filesystem::temp_directory_path() /
                                      ("valdrenn_pictures_" + std::to_string(::getpid()))).string();
        setenv("XDG_PICTURES_DIR", pictures.c_str(), 0);
    }
} headless;
}  // namespace
