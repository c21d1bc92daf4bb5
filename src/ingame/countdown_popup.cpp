/*
 * Shows the leave countdown over the game: a darkening overlay, "Returning to main menu in N..."
 * and a Cancel button. start records the start time on the injected clock; get_remaining derives
 * the seconds left from it; draw shows that number and returns it, so the caller decides when it
 * reached 0. handle_event only sets cancelled, which the caller must read.
 */
#include "ingame/countdown_popup.h"

#include "core/clock.h"
#include "gfx/raster.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vd {

// The 120 by 40 button is centred horizontally and placed 50 pixels below the screen centre;
// without a screen it is placed from 0 by 0.
CountdownPopup::CountdownPopup(SDL_Surface* screen_, Font font_, int duration_, WallClock wall_clock)
    : screen(screen_), font(std::move(font_)), duration(duration_),
      button_rect{(screen_ ? screen_->w : 0) / 2 - 60, (screen_ ? screen_->h : 0) / 2 + 50, 120, 40},
      clock_(wall_clock ? std::move(wall_clock) : WallClock(&now_seconds)) {}

void CountdownPopup::start() { start_time = clock_(); }

void CountdownPopup::handle_event(const SDL_Event& event) {
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) cancelled = true;
    if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
        const SDL_Point p{event.button.x, event.button.y};
        if (SDL_PointInRect(&p, &button_rect)) cancelled = true;
    }
}

int CountdownPopup::get_remaining() const {
    // Before start the full duration is shown, so drawing an unstarted popup never counts down.
    if (!start_time) return duration;
    // The fraction of the time left is cut off: 4 during the first second, 0 after duration - 1.
    const double left = std::trunc(duration - (clock_() - *start_time));
    return left <= 0 ? 0 : static_cast<int>(left);
}

int CountdownPopup::draw() {
    SDL_Point p{0, 0};
    // The live mouse position is used for the hover highlight; the overload below takes a given
    // point instead.
    SDL_GetMouseState(&p.x, &p.y);
    return draw(p);
}

int CountdownPopup::draw(SDL_Point pointer) {
    const int remaining = get_remaining();
    if (!screen) return remaining;
    fill_rect_blend(screen, SDL_Rect{0, 0, screen->w, screen->h}, SDL_Color{0, 0, 0, 180});
    const SDL_Color white{255, 255, 255, 255};
    SurfacePtr text = font.render("Returning to main menu in " + std::to_string(remaining) + "...", white);
    if (text) blit(text.get(), screen, screen->w / 2 - text->w / 2, screen->h / 2 - 30);
    // Hovering only lightens the button; cancelling needs a left click in handle_event.
    const bool hover = SDL_PointInRect(&pointer, &button_rect);
    fill_rect(screen, button_rect, hover ? SDL_Color{120, 120, 120, 255} : SDL_Color{60, 60, 60, 255});
    SurfacePtr label = font.render("Cancel", white);
    if (label) {
        blit(label.get(), screen, button_rect.x + (button_rect.w - label->w) / 2,
             button_rect.y + (button_rect.h - label->h) / 2);
    }
    return remaining;
}

}  // namespace vd
