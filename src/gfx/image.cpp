/*
 * Loads image files into ARGB surfaces, resolving the path without regard to letter case and
 * reporting failures either through an error string or as a printed line for assets.
 */
#include "gfx/image.h"

#include "common/print_line.h"
#include "core/resource_path.h"

#include <SDL_image.h>

namespace vd {

SurfacePtr load_image(const std::string& path, std::string* error) {
    const std::string resolved = resolve_case_insensitive(path);
    SurfacePtr loaded(IMG_Load(resolved.c_str()));
    if (!loaded) {
        if (error) *error = std::string("No file '") + path + "' found or unreadable: " + IMG_GetError();
        return nullptr;
    }
    SurfacePtr converted = to_argb(std::move(loaded));
    // A failed conversion returns null with SDL's error message, not the loader's.
    if (!converted && error) *error = SDL_GetError();
    return converted;
}

SurfacePtr load_asset_or_report(const std::string& asset) {
    std::string error;
    const std::string path = get_asset_path(asset);
    SurfacePtr image = load_image(path, &error);
    if (!image) print_line("[!] Failed to load image: " + path + " - " + error);
    return image;
}

}  // namespace vd
