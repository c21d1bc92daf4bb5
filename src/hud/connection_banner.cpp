/*
 * Draws the lost-connection banner onto the world surface: the world dimmed, a rounded band with
 * the message and three turning dots, and, once OFFER_AFTER seconds have passed, a return button
 * with a hint under it. show starts the clock once, update moves it on, and offers_return compares
 * the two. Each text is rendered on its first draw and kept. Clicks are tested with
 * DeathOverlay::chooses_button against the button laid out on the letterbox base size.
 */
#include "hud/connection_banner.h"

#include "gfx/font.h"
#include "hud/death_overlay.h"
#include "gfx/raster.h"
#include "world/letterbox.h"

#include <algorithm>
#include <cmath>

namespace vd {

namespace {

constexpr int BAND_W = 980;
constexpr int BAND_H = 120;
constexpr int BUTTON_W = 440;
constexpr int BUTTON_H = 72;

const SDL_Surface* text_of(SurfacePtr& cache, int size, const char* content, SDL_Color color) {
    // A failed render leaves the cache empty, so the next frame tries again and the blit is
    // skipped meanwhile.
    if (!cache) cache = Font::default_font(size).render(content, color);
    return cache.get();
}

}  // namespace

void ConnectionBanner::show(double now) {
    // A repeated call while shown keeps the first since_, so calling it every lost frame never
    // restarts the countdown to the offer.
    if (shown_) return;
    shown_ = true;
    since_ = now_ = now;
}

void ConnectionBanner::hide() { shown_ = false; }

SDL_Rect ConnectionBanner::band(int width, int height) {
    // Centred across, with its middle at a quarter of the height: on a 1280 wide surface x is
    // (1280 - 980) / 2 = 150.
    return SDL_Rect{(width - BAND_W) / 2, height / 4 - BAND_H / 2, BAND_W, BAND_H};
}

SDL_Rect ConnectionBanner::return_button(int width, int height) {
    const SDL_Rect top = band(width, height);
    return SDL_Rect{(width - BUTTON_W) / 2, top.y + top.h + 40, BUTTON_W, BUTTON_H};
}

bool ConnectionBanner::chooses_return(const SDL_Event& event, SDL_Point pointer) const {
    // Laid out on the letterbox base size, so it matches the drawn button only when the world
    // surface has that size.
    return offers_return() &&
           DeathOverlay::chooses_button(event, pointer, return_button(Letterbox::BASE_WIDTH, Letterbox::BASE_HEIGHT));
}

void ConnectionBanner::draw(SDL_Surface* world) {
    if (!shown_ || !world) return;
    fill_rect_blend(world, SDL_Rect{0, 0, world->w, world->h}, DIM);
    const SDL_Rect top = band(world->w, world->h);
    fill_rounded_rect(world, top, BAND, 14);
    draw_rect(world, top, EDGE, 3, 14);
    if (const SDL_Surface* text = text_of(text_, 44, TEXT, TEXT_COLOR))
        blit(text, world, top.x + (top.w - text->w) / 2, top.y + (top.h - text->h) / 2);
    // Three dots under the text take turns, so that a frozen picture is told from a waiting one.
    const int lit = static_cast<int>(std::fmod(std::max(0.0, now_ - since_) * 3.0, 3.0));
    for (int i = 0; i < 3; ++i) {
        const Uint8 a = i == lit ? 255 : 90;
        fill_rect_blend(world, SDL_Rect{world->w / 2 - 34 + 28 * i, top.y + top.h - 18, 12, 6},
                        SDL_Color{EDGE.r, EDGE.g, EDGE.b, a});
    }
    // Before the offer only the band and the dots are drawn.
    if (!offers_return()) return;
    const SDL_Rect button = return_button(world->w, world->h);
    fill_rounded_rect(world, button, SDL_Color{60, 20, 20, 230}, 12);
    draw_rect(world, button, EDGE, 3, 12);
    if (const SDL_Surface* label = text_of(label_, 36, RETURN_LABEL, TEXT_COLOR))
        blit(label, world, button.x + (button.w - label->w) / 2, button.y + (button.h - label->h) / 2);
    if (const SDL_Surface* hint = text_of(hint_, 26, RETURN_HINT, TEXT_COLOR))
        blit(hint, world, (world->w - hint->w) / 2, button.y + button.h + 16);
}

}  // namespace vd
