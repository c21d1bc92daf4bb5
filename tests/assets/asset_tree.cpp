/*
 * Locates the generated asset tree and the source tree from build-time path macros, loads pictures
 * from the asset tree, and reads 32-bit pixels; opaque_bounds scans a frame with pixel_at for the
 * box of non-transparent pixels.
 */
#include "asset_tree.h"

#include "gfx/image.h"

namespace vd::test {

std::filesystem::path asset_root() { return std::filesystem::path(VALDRENN_BUILD_DIR) / "client" / "assets"; }

std::filesystem::path source_root() { return std::filesystem::path(VALDRENN_FIXTURES).parent_path().parent_path(); }

SurfacePtr load_asset(const std::string& rel, std::string* error) {
    return load_image((asset_root() / rel).string(), error);
}

Px pixel_at(const SDL_Surface* s, int x, int y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    const Uint32 v = row[x];
    return Px{static_cast<int>((v >> 16) & 255), static_cast<int>((v >> 8) & 255), static_cast<int>(v & 255),
              static_cast<int>(v >> 24)};
}

std::optional<SDL_Rect> opaque_bounds(const SDL_Surface* s, SDL_Rect frame) {
    // The box starts inverted so that the first opaque pixel sets all four edges; x1 still at -1
    // means none was found. One opaque pixel at (5, 7) gives {5, 7, 1, 1}.
    int x0 = frame.x + frame.w, y0 = frame.y + frame.h, x1 = -1, y1 = -1;
    for (int y = frame.y; y < frame.y + frame.h; ++y) {
        for (int x = frame.x; x < frame.x + frame.w; ++x) {
            if (pixel_at(s, x, y).a > 0) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
    }
    if (x1 < 0) {
        return std::nullopt;
    }
    return SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

}  // namespace vd::test
