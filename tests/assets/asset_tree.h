#pragma once
// Helpers for the asset pack's contract tests: where the generated tree lies and how to read its pictures.
#include <SDL.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "gfx/surface.h"

namespace vd::test {

// <build>/client/assets, written by the build's generator step.
std::filesystem::path asset_root();
// The source tree's root (for tools/assetgen/MANIFEST.md).
std::filesystem::path source_root();

// Loads a picture of the tree (path relative to client/assets) as ARGB8888; null when it cannot be read.
SurfacePtr load_asset(const std::string& rel, std::string* error = nullptr);

struct Px {
    int r, g, b, a;
};
Px pixel_at(const SDL_Surface* s, int x, int y);

// Bounding box of the pixels with alpha above 0 inside a frame of the sheet; nothing when the frame is empty.
std::optional<SDL_Rect> opaque_bounds(const SDL_Surface* s, SDL_Rect frame);

}  // namespace vd::test
