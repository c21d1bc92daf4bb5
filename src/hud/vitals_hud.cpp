#include "hud/vitals_hud.h"

#include "core/resource_path.h"
#include "gfx/image.h"
#include "gfx/raster.h"

#include <algorithm>
#include <cmath>

namespace vd {

namespace {

constexpr SDL_Color TEXT{250, 244, 228, 255};
constexpr SDL_Color LEVEL_TEXT{255, 226, 140, 255};
constexpr SDL_Color PLAIN_HP{190, 40, 40, 255};
constexpr SDL_Color PLAIN_MP{50, 90, 200, 255};
constexpr SDL_Color PLAIN_XP{90, 190, 90, 255};

// A whole number for the panel: rounded up, so 0.4 hit points still read 1.
std::string whole(double v) { return std::to_string(static_cast<long long>(std::ceil(std::clamp(v, 0.0, 1.0e9)))); }

// A failed load gives a null surface, which draw and _draw_bar check before choosing the plain
// fallback.
SurfacePtr load_art(const char* asset) { return load_image(get_asset_path(asset)); }

}  // namespace

// Every picture is loaded once here; nothing reloads them later, so a missing file stays replaced
// by shapes for the life of the object.
VitalsHud::VitalsHud()
    : frame_(load_art(FRAME_IMAGE)), hp_fill_(load_art(HP_IMAGE)), mp_fill_(load_art(MP_IMAGE)),
      xp_fill_(load_art(XP_IMAGE)),
      texts_(TEXT_CACHE_BYTES, [](int size, const std::string& text, SDL_Color color) {
          return Font::default_font(size).render(text, color);
      }) {}

// Only the height matters: the panel hugs the left edge and the bottom, e.g. a 720-pixel-high
// world puts it at y = 720 - 12 - 104 = 604.
SDL_Rect VitalsHud::placement(int world_width, int world_height) {
    (void)world_width;
    return SDL_Rect{MARGIN, world_height - MARGIN - HEIGHT, WIDTH, HEIGHT};
}

std::string VitalsHud::hp_text(const Values& values) { return whole(values.hp) + " / " + whole(values.max_hp); }

// Example: a 336-pixel bar at 50 of 100 fills 168 pixels; 0.01 of 100 rounds to 0 but shows 1; 150
// of 100 is clamped to the full 336.
int VitalsHud::filled_width(int width, double value, double maximum) {
    // Written as !(maximum > 0) so that a NaN maximum is refused as well as zero or negative ones.
    if (!(maximum > 0) || !std::isfinite(value) || !std::isfinite(maximum)) return 0;
    const double share = std::clamp(value / maximum, 0.0, 1.0);
    const int filled = static_cast<int>(std::lround(share * width));
    // Anything above zero shows at least a sliver.
    return value > 0 ? std::max(filled, 1) : 0;
}

const SDL_Surface* VitalsHud::_text(int size, const std::string& content, SDL_Color color) {
    return texts_.get(size, content, color);
}

void VitalsHud::_draw_bar(SDL_Surface* world, SDL_Point origin, const SDL_Rect& bar, const SurfacePtr& fill,
                          SDL_Color plain, double value, double maximum) {
    // An empty bar draws nothing at all, leaving the frame's own bar background visible.
    const int filled = filled_width(bar.w, value, maximum);
    if (filled <= 0) return;
    if (fill) {
        // The fill picture is cropped from its left edge, never beyond the picture's own size, so
        // a picture smaller than the bar cannot be read past its bounds.
        blit_region(fill.get(), SDL_Rect{0, 0, std::min(filled, fill->w), std::min(bar.h, fill->h)}, world,
                    origin.x + bar.x, origin.y + bar.y);
    } else {
        fill_rect(world, SDL_Rect{origin.x + bar.x, origin.y + bar.y, filled, bar.h}, plain);
    }
}

void VitalsHud::draw(SDL_Surface* world, const Values& values) {
    if (!world) return;
    const SDL_Rect at = placement(world->w, world->h);
    const SDL_Point origin{at.x, at.y};
    // Without the frame picture, a translucent rounded panel with a gold three-pixel border stands
    // in for it.
    if (frame_) {
        blit(frame_.get(), world, at.x, at.y);
    } else {
        fill_rounded_rect(world, at, SDL_Color{30, 26, 40, 220}, 10);
        draw_rect(world, at, SDL_Color{212, 175, 55, 255}, 3, 10);
    }
    _draw_bar(world, origin, HP_BAR, hp_fill_, PLAIN_HP, values.hp, values.max_hp);
    // Mana and experience bars appear only when the caller supplies those pairs, so a character
    // without mana keeps that strip of the frame empty.
    if (values.mana) _draw_bar(world, origin, MP_BAR, mp_fill_, PLAIN_MP, values.mana->first, values.mana->second);
    if (values.experience)
        _draw_bar(world, origin, XP_BAR, xp_fill_, PLAIN_XP, values.experience->first, values.experience->second);

    // The hit point text is centred on the bar both ways, from the rendered surface's own width
    // and height.
    if (const SDL_Surface* hp = _text(22, hp_text(values), TEXT))
        blit(hp, world, at.x + HP_BAR.x + (HP_BAR.w - hp->w) / 2, at.y + HP_BAR.y + (HP_BAR.h - hp->h) / 2);
    if (const SDL_Surface* lv = _text(16, "Lv", LEVEL_TEXT))
        blit(lv, world, at.x + EMBLEM.x - lv->w / 2, at.y + EMBLEM.y - 24);
    // The level is clamped to 0..9999 before rendering, so an absurd level cannot widen the text
    // beyond the emblem; "Lv" sits 24 pixels above the emblem centre and the number 7 pixels below
    // it.
    if (const SDL_Surface* level = _text(32, std::to_string(std::clamp(values.level, 0LL, 9999LL)), LEVEL_TEXT))
        blit(level, world, at.x + EMBLEM.x - level->w / 2, at.y + EMBLEM.y - level->h / 2 + 7);
}

}  // namespace vd
