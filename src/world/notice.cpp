/*
 * Shows one timed message. `show` restarts the countdown and `update` runs it down to zero. `draw`
 * renders the text again only when the text or colour has changed, and fades the band and text
 * together over the last FADE seconds.
 */
#include "world/notice.h"

#include <algorithm>
#include <cmath>

#include "core/config.h"
#include "gfx/raster.h"

namespace vd {

void Notice::show(const std::string& notice_text, SDL_Color colour) {
    text = notice_text;
    color = colour;
    remaining = DURATION;
}

void Notice::update(double dt) { remaining = std::max(0.0, remaining - dt); }

void Notice::draw(SDL_Surface* surface) {
    if (!surface || !visible() || text.empty()) return;
    // The font is opened on the first visible draw, not at construction.
    if (!font_.valid()) font_ = Font::system(config().FONT_NAME, FONT_SIZE);
    const auto same = [](SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
    if (!rendered_ || rendered_text_ != text || !same(rendered_color_, color)) {
        rendered_ = font_.render(text, color);
        rendered_text_ = text;
        rendered_color_ = color;
    }
    if (!rendered_) return;
    // E.g. with 0.25 s left, fade is 0.5: the text gets alpha 128 (lround of 127.5) and the band
    // 75.
    const double fade = remaining < FADE ? remaining / FADE : 1.0;
    const auto alpha = static_cast<Uint8>(std::lround(255.0 * fade));

    const int pad = 14;
    SDL_Rect band{(surface->w - rendered_->w) / 2 - pad, TOP - pad / 2, rendered_->w + 2 * pad, rendered_->h + pad};
    fill_rect_blend(surface, band, SDL_Color{0, 0, 0, static_cast<Uint8>(std::lround(150.0 * fade))});
    set_alpha(rendered_.get(), alpha);
    blit(rendered_.get(), surface, band.x + pad, TOP);
}

}  // namespace vd
