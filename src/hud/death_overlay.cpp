/*
 * Keeps the fall overlay's state, an active flag and the seconds summed from update's dt, and
 * draws it: the world dimmed, the title, then the waiting line or, after FALLBACK_SECONDS, the
 * return button and its hint. show does nothing while already active, so elapsed keeps counting;
 * lift clears both. chooses_button is the shared test for Enter or a click, used by the
 * lost-connection banner too.
 */
#include "hud/death_overlay.h"

#include "gfx/raster.h"
#include "world/letterbox.h"

namespace vd {

namespace {

constexpr int BUTTON_W = 440;
constexpr int BUTTON_H = 72;

}  // namespace

void DeathOverlay::show() {
    if (active_) return;
    active_ = true;
    elapsed_ = 0.0;
}

void DeathOverlay::lift() {
    active_ = false;
    elapsed_ = 0.0;
}

void DeathOverlay::update(double dt) {
    if (active_) elapsed_ += dt;
}

SDL_Rect DeathOverlay::return_button(int width, int height) {
    // Sits 60 pixels below the middle, under the title that ends 20 pixels above it; on a 1280
    // wide surface x is 420.
    return SDL_Rect{(width - BUTTON_W) / 2, height / 2 + 60, BUTTON_W, BUTTON_H};
}

bool DeathOverlay::chooses_button(const SDL_Event& event, SDL_Point pointer, const SDL_Rect& button) {
    // Enter on either key chooses at once, wherever the pointer is.
    if (event.type == SDL_KEYDOWN)
        return event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER;
    // Only a left press inside the rectangle counts; other buttons and releases return false.
    if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT)
        return SDL_PointInRect(&pointer, &button);
    return false;
}

bool DeathOverlay::chooses_return(const SDL_Event& event, SDL_Point pointer) const {
    // The button is measured on the letterbox base size, so `pointer` must be in those pixels.
    return offers_return() &&
           chooses_button(event, pointer, return_button(Letterbox::BASE_WIDTH, Letterbox::BASE_HEIGHT));
}

const SDL_Surface* DeathOverlay::_text(SurfacePtr& cache, int size, const char* content, SDL_Color color) {
    // Rendered on first use and kept; a failed render stays empty and is tried again on the next
    // draw.
    if (!cache) cache = Font::default_font(size).render(content, color);
    return cache.get();
}

void DeathOverlay::draw(SDL_Surface* world) {
    if (!active_ || !world) return;
    fill_rect_blend(world, SDL_Rect{0, 0, world->w, world->h}, DIM);
    if (const SDL_Surface* title = _text(title_, 96, TITLE, TITLE_COLOR))
        blit(title, world, (world->w - title->w) / 2, world->h / 2 - title->h - 20);
    // Until the offer, the waiting line takes the button's place.
    if (!offers_return()) {
        if (const SDL_Surface* waiting = _text(waiting_, 34, WAITING, HINT_COLOR))
            blit(waiting, world, (world->w - waiting->w) / 2, world->h / 2 + 10);
        return;
    }
    const SDL_Rect button = return_button(world->w, world->h);
    fill_rounded_rect(world, button, SDL_Color{60, 20, 20, 230}, 12);
    draw_rect(world, button, SDL_Color{212, 175, 55, 255}, 3, 12);
    if (const SDL_Surface* label = _text(label_, 36, RETURN_LABEL, HINT_COLOR))
        blit(label, world, button.x + (button.w - label->w) / 2, button.y + (button.h - label->h) / 2);
    if (const SDL_Surface* hint = _text(hint_, 26, RETURN_HINT, HINT_COLOR))
        blit(hint, world, (world->w - hint->w) / 2, button.y + button.h + 16);
}

}  // namespace vd
