#pragma once
// Regions painted on a colour-key mask: the pixels whose red, green and blue each differ from a key
// colour by less than TOLERANCE (alpha is not compared), split into 8-connected groups; the group
// with the largest bounding rectangle is the key's region.
#include <SDL.h>

#include <optional>
#include <vector>

namespace vd {

class GearMask {
public:
    static constexpr int TOLERANCE = 10;

    // One entry per key colour, in the same order: the region, or nothing when no pixel matches.
    // Where two groups have bounding rectangles of equal area, the one met first row by row wins.
    static std::vector<std::optional<SDL_Rect>> find_regions(const SDL_Surface* mask,
                                                             const std::vector<SDL_Color>& keys);
};

}  // namespace vd
