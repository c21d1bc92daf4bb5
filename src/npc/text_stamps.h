#pragma once
// Texts of the NPC windows, rendered once per font, content and colour and kept while they are shown
// again and again (names, prices, the gold line).
#include "gfx/fallback_font.h"
#include "gfx/surface.h"

#include <SDL.h>

#include <map>
#include <string>
#include <tuple>

namespace vd {

class TextStamps {
public:
    static constexpr std::size_t LIMIT = 512;

    // The picture of the text; null for empty text. `font_key` tells the fonts apart.
    const SDL_Surface* get(const FallbackFont& font, int font_key, const std::string& text, SDL_Color colour);
    // Draws it with its top-left corner at (x, y); returns its width.
    int draw(SDL_Surface* screen, const FallbackFont& font, int font_key, const std::string& text, SDL_Color colour,
             int x, int y);

private:
    std::map<std::tuple<int, std::string, Uint32>, SurfacePtr> stamps_;
};

}  // namespace vd
