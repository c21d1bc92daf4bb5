#include "hud/name_plates.h"

#include "gfx/raster.h"

#include <algorithm>
#include <utility>

namespace vd {

namespace {
constexpr SDL_Color BAND{12, 14, 24, 150};
constexpr SDL_Color OUTLINE{0, 0, 0, 255};
// Where the dark copies of the letters go round the light ones.
constexpr std::pair<int, int> OUTLINE_STEPS[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {1, 1}};
}  // namespace

const SDL_Surface* NamePlates::plate(const std::string& name, SDL_Color colour) {
    if (name.empty()) return nullptr;
    const auto key = std::make_tuple(name, colour.r, colour.g, colour.b);
    auto found = cache_.find(key);
    if (found != cache_.end()) return found->second.get();
    // Names come and go with the players: past the limit the cache starts again.
    if (cache_.size() >= CACHE_LIMIT) cache_.clear();
    ++renders_;
    return cache_.emplace(key, _render(name, colour)).first->second.get();
}

SurfacePtr NamePlates::_render(const std::string& name, SDL_Color colour) const {
    SurfacePtr text = font_.render(name, colour);
    SurfacePtr shadow = font_.render(name, OUTLINE);
    const int text_w = text ? text->w : 0;
    const int text_h = std::max(text ? text->h : 0, font_.height());
    SurfacePtr out = create_surface(text_w + 2 * PAD_X, text_h + 2 * PAD_Y);
    if (!out) return out;
    fill_rounded_rect(out.get(), SDL_Rect{0, 0, out->w, out->h}, BAND, out->h / 2);
    // A one-pixel outline: the dark letters around the light ones keep them readable on any ground.
    if (shadow)
        for (const auto& [dx, dy] : OUTLINE_STEPS)
            blit(shadow.get(), out.get(), PAD_X + dx, PAD_Y + dy);
    if (text) blit(text.get(), out.get(), PAD_X, PAD_Y);
    return out;
}

void NamePlates::draw(SDL_Surface* world, const std::string& name, SDL_Color colour, int head_x, int head_y,
                      int cam_x, int cam_y) {
    const SDL_Surface* picture = plate(name, colour);
    if (!picture || !world) return;
    blit(picture, world, head_x - cam_x - picture->w / 2, head_y - cam_y - GAP - picture->h);
}

int NamePlates::lift() const { return font_.height() + 2 * PAD_Y + GAP; }

}  // namespace vd
