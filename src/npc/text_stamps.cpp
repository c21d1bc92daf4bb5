/*
 * Caches rendered text pictures keyed by font key, text and colour, so each text is rendered once;
 * draw blits the cached picture.
 */
#include "npc/text_stamps.h"

#include "gfx/raster.h"

namespace vd {

const SDL_Surface* TextStamps::get(const FallbackFont& font, int font_key, const std::string& text, SDL_Color colour) {
    if (text.empty()) return nullptr;
    // Packs the colour as RGBA in 32 bits, so colours differing only in alpha are kept apart.
    const Uint32 packed = (Uint32{colour.r} << 24) | (Uint32{colour.g} << 16) | (Uint32{colour.b} << 8) | colour.a;
    const auto key = std::make_tuple(font_key, text, packed);
    auto found = stamps_.find(key);
    if (found != stamps_.end()) return found->second.get();
    // At LIMIT entries the whole cache is dropped, which frees every picture returned before this
    // call.
    if (stamps_.size() >= LIMIT) stamps_.clear();
    return stamps_.emplace(key, font.render(text, colour)).first->second.get();
}

int TextStamps::draw(SDL_Surface* screen, const FallbackFont& font, int font_key, const std::string& text,
                     SDL_Color colour, int x, int y) {
    const SDL_Surface* picture = get(font, font_key, text, colour);
    if (!picture) return 0;
    blit(picture, screen, x, y);
    return picture->w;
}

}  // namespace vd
