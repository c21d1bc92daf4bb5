/*
 * Finds, for each key colour, the region painted in that colour on a mask picture. find_regions
 * copies the mask, classifies each pixel by the first key colour within tolerance, then walks the
 * pixels row by row, flood-filling each unclaimed group with take_group and keeping, per key, the
 * group whose bounding rectangle has the largest area. Groups are cleared as they are taken, so
 * each pixel is visited by exactly one flood fill.
 */
#include "ingame/gear_mask.h"

#include "gfx/surface.h"

#include <cstdlib>

namespace vd {
namespace {

// Strictly less than TOLERANCE: a channel difference of 9 matches, 10 does not.
bool near(Uint8 a, Uint8 b) { return std::abs(int(a) - int(b)) < GearMask::TOLERANCE; }

// Per pixel: the index of the key colour it matches, or -1.
std::vector<int> classify(const SDL_Surface* argb, const std::vector<SDL_Color>& keys) {
    const int w = argb->w, h = argb->h;
    std::vector<int> labels(std::size_t(w) * h, -1);
    for (int y = 0; y < h; ++y) {
        // Rows are stepped by the pitch, which can exceed w * 4 because of padding; each pixel is
        // read as 32 bits with red in bits 16 to 23.
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < w; ++x) {
            const Uint32 p = row[x];
            const Uint8 r = Uint8(p >> 16), g = Uint8(p >> 8), b = Uint8(p);
            // When key colours lie within tolerance of each other, the earlier key in the list
            // wins the pixel.
            for (std::size_t k = 0; k < keys.size(); ++k) {
                if (near(r, keys[k].r) && near(g, keys[k].g) && near(b, keys[k].b)) {
                    labels[std::size_t(y) * w + x] = int(k);
                    break;
                }
            }
        }
    }
    return labels;
}

// Flood-fills the group of `start` (8-connected, same label), clearing it, and returns its bounds.
SDL_Rect take_group(std::vector<int>& labels, int w, int h, int start, std::vector<int>& stack) {
    const int key = labels[start];
    int min_x = start % w, max_x = min_x, min_y = start / w, max_y = min_y;
    // Each pixel is cleared before it is pushed, so it is pushed once only and the fill ends even
    // on large groups; the explicit stack avoids deep recursion.
    labels[start] = -1;
    // The caller's stack is reused across groups so its storage is not reallocated for every
    // group.
    stack.assign(1, start);
    while (!stack.empty()) {
        const int at = stack.back();
        stack.pop_back();
        const int x = at % w, y = at / w;
        if (x < min_x) min_x = x;
        if (x > max_x) max_x = x;
        if (y < min_y) min_y = y;
        if (y > max_y) max_y = y;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                const int n = ny * w + nx;
                if (labels[n] != key) continue;
                labels[n] = -1;
                stack.push_back(n);
            }
        }
    }
    // Example: pixels from (3,2) to (7,5) give the rectangle {3, 2, 5, 4}, since both ends are
    // included.
    return SDL_Rect{min_x, min_y, max_x - min_x + 1, max_y - min_y + 1};
}

}  // namespace

std::vector<std::optional<SDL_Rect>> GearMask::find_regions(const SDL_Surface* mask,
                                                            const std::vector<SDL_Color>& keys) {
    // Keys with no matching pixel keep an empty entry, as does every key when the mask is missing,
    // empty or cannot be copied.
    std::vector<std::optional<SDL_Rect>> regions(keys.size());
    if (!mask || mask->w <= 0 || mask->h <= 0) return regions;
    SurfacePtr argb = copy_surface(mask);
    if (!argb) return regions;
    // Pixel access needs the lock on surfaces that require one; it is released right after
    // classification, which is the only pixel read.
    if (SDL_MUSTLOCK(argb.get())) SDL_LockSurface(argb.get());
    std::vector<int> labels = classify(argb.get(), keys);
    if (SDL_MUSTLOCK(argb.get())) SDL_UnlockSurface(argb.get());

    const int w = argb->w, h = argb->h;
    // Starting at -1 lets the first group of any key, whose area is at least 1, always be taken.
    std::vector<long long> best_area(keys.size(), -1);
    std::vector<int> stack;
    for (int i = 0; i < w * h; ++i) {
        const int key = labels[i];
        if (key < 0) continue;
        const SDL_Rect box = take_group(labels, w, h, i, stack);
        const long long area = static_cast<long long>(box.w) * box.h;
        // Strictly greater keeps the first of two equal-area groups in row order.
        if (area > best_area[key]) {
            best_area[key] = area;
            regions[key] = box;
        }
    }
    return regions;
}

}  // namespace vd
