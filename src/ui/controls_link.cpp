/*
 * Paints the Controls label in the bottom-right corner and remembers where it went, so hit tests
 * clicks against the last drawn position. open runs a ControlsScreen on the user's bindings file
 * and blocks until the player leaves it.
 */
#include "ui/controls_link.h"

#include "core/user_paths.h"
#include "gfx/font.h"
#include "gfx/raster.h"
#include "ui/controls_screen.h"

namespace vd {

void ControlsLink::draw(SDL_Surface* screen, const Font& font) {
    if (!screen) return;
    SurfacePtr text = font.render(LABEL, COLOR);
    if (!text) return;
    // The margin grows with the window height but stays at least 10 pixels; a height of 800 gives
    // 20.
    const int margin = std::max(10, screen->h / 40);
    rect = SDL_Rect{screen->w - text->w - margin, screen->h - text->h - margin, text->w, text->h};
    // The dark backing reaches 8 pixels past the text on each side and 4 above and below.
    fill_rect_blend(screen, SDL_Rect{rect.x - 8, rect.y - 4, rect.w + 16, rect.h + 8}, SDL_Color{0, 0, 0, 120});
    blit(text.get(), screen, rect.x, rect.y);
}

bool ControlsLink::hit(int x, int y) const {
    const SDL_Point p{x, y};
    // rect stays zero-width until a draw has rendered the label, so nothing counts as a hit before
    // that.
    return rect.w > 0 && SDL_PointInRect(&p, &rect);
}

void ControlsLink::open(Window& window, const FrameHook& hook) {
    ControlsScreen screen(window, key_bindings_path());
    screen.set_frame_hook(hook);
    screen.run();
}

}  // namespace vd
