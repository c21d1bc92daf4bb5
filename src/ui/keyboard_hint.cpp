/*
 * Draws a centred keyboard hint near the bottom of the window, on a dark backing, only while the
 * pad session reports pad-only input.
 */
#include "ui/keyboard_hint.h"

#include "core/config.h"
#include "gfx/font.h"
#include "gfx/raster.h"
#include "input/pad_session.h"

#include <algorithm>

namespace vd {

void KeyboardHint::draw(SDL_Surface* screen, const PadSession& pads) {
    if (!screen || !pads.pad_only()) return;
    // The font is created on each draw, sized from the window height with a minimum of 16; a
    // height of 680 gives 20.
    const Font font = Font::system(config().FONT_NAME, std::max(16, screen->h / 34));
    SurfacePtr text = font.render(TEXT, COLOR);
    if (!text) return;
    const int x = (screen->w - text->w) / 2;
    const int y = screen->h - text->h - std::max(8, screen->h / 40);
    fill_rect_blend(screen, SDL_Rect{x - 12, y - 4, text->w + 24, text->h + 8}, SDL_Color{0, 0, 0, 170});
    blit(text.get(), screen, x, y);
}

}  // namespace vd
