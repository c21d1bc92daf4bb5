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
        if (!std::getenv("XDG_PICTURES_DIR")) {
            setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
            own_pictures = pictures;
        }
    }
    ~Headless() {
        std::error_code ec;
        if (!own_pictures.empty()) std::filesystem::remove_all(own_pictures, ec);
    }
    std::string own_pictures;
} headless;
}  // namespace
