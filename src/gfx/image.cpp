#include "gfx/image.h"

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
    if (!converted && error) *error = SDL_GetError();
    return converted;
}

}  // namespace vd
