#pragma once
// Names over heads: each name is rendered once into a small plate (dark band, outlined letters) and
// kept, so a crowded map costs one blit per figure a frame.
#include "gfx/fallback_font.h"
#include "gfx/surface.h"

#include <SDL.h>

#include <map>
#include <string>
#include <tuple>

namespace vd {

class NamePlates {
public:
    static constexpr int FONT_SIZE = 24;   // world pixels; about 16 on a 1280 by 720 window
    static constexpr int PAD_X = 8;
    static constexpr int PAD_Y = 2;
    static constexpr int GAP = 4;          // between the head and the plate
    static constexpr std::size_t CACHE_LIMIT = 256;
    static constexpr SDL_Color PLAYER{240, 240, 240, 255};
    static constexpr SDL_Color OWN{170, 230, 255, 255};
    static constexpr SDL_Color NPC{255, 214, 110, 255};

    explicit NamePlates(FallbackFont font) : font_(std::move(font)) {}

    // The plate of a name in a colour, rendered on first use; null for an empty name.
    const SDL_Surface* plate(const std::string& name, SDL_Color colour);
    // Draws the plate centred over a head at world (head_x, head_y) with the camera at (cam_x, cam_y).
    void draw(SDL_Surface* world, const std::string& name, SDL_Color colour, int head_x, int head_y, int cam_x,
              int cam_y);
    // How far above a head a plate reaches: what a speech bubble leaves free.
    int lift() const;

    std::size_t renders() const { return renders_; }  // plates rendered so far
    std::size_t cached() const { return cache_.size(); }

private:
    SurfacePtr _render(const std::string& name, SDL_Color colour) const;

    FallbackFont font_;
    std::map<std::tuple<std::string, Uint8, Uint8, Uint8>, SurfacePtr> cache_;
    std::size_t renders_ = 0;
};

}  // namespace vd
