#pragma once
#include "gfx/surface.h"

#include <string>

namespace vd {

// Loads an image file with per-pixel alpha, converted to ARGB8888 (the window's format plus alpha).
// The path is resolved without regard to letter case when the exact path is missing.
// Null on failure, with the reason in *error.
SurfacePtr load_image(const std::string& path, std::string* error = nullptr);

// Loads an image under client/assets; a failure prints "[!] Failed to load image: {path} - {reason}".
SurfacePtr load_asset_or_report(const std::string& asset);

}  // namespace vd
