#include "gfx/screenshot.h"

#include "common/print_line.h"
#include "gfx/surface.h"

#include <SDL_image.h>

#include <ctime>
#include <filesystem>

namespace vd {
namespace fs = std::filesystem;
namespace {

std::string time_stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d_%H-%M-%S", &local);
    return text;
}

// A name no file in the folder has yet: a second shot in the same second gets "_2", and so on.
fs::path free_name(const fs::path& folder) {
    const std::string stem = "Valdrenn_" + time_stamp();
    std::error_code ec;
    fs::path path = folder / (stem + ".png");
    for (int n = 2; fs::exists(path, ec) && n < 1000; ++n) path = folder / (stem + "_" + std::to_string(n) + ".png");
    return path;
}

}  // namespace

std::optional<std::string> save_screenshot(SDL_Surface* frame, const std::string& folder) {
    if (!frame) return std::nullopt;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        print_line("[!] Could not save a screenshot: cannot create " + folder + ": " + ec.message());
        return std::nullopt;
    }
    // The window's pixels without its alpha: a screenshot is opaque.
    SurfacePtr opaque(SDL_ConvertSurfaceFormat(frame, SDL_PIXELFORMAT_RGB24, 0));
    if (!opaque) {
        print_line(std::string("[!] Could not save a screenshot: ") + SDL_GetError());
        return std::nullopt;
    }
    const std::string path = free_name(folder).string();
    if (IMG_SavePNG(opaque.get(), path.c_str()) != 0) {
        print_line("[!] Could not save a screenshot to " + path + ": " + IMG_GetError());
        return std::nullopt;
    }
    return path;
}

}  // namespace vd
