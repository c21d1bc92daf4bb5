/*
 * Runs the black cover and the title of a map change as a small state machine. start_out enters
 * fading_out; update moves to dark once the fade-out time has passed and reports that one frame;
 * dark lasts until start_in, which fades back to idle and starts the title's countdown. cover
 * turns the phase and time into the alpha that draw paints.
 */
#include "travel/travel_fade.h"

#include <algorithm>
#include <cmath>

#include "core/config.h"
#include "gfx/raster.h"

namespace vd {

namespace {
constexpr double TITLE_FADE = 0.5;
}  // namespace

void TravelFade::start_out() {
    phase_ = Phase::fading_out;
    time_ = 0.0;
}

void TravelFade::start_in(const std::string& title) {
    phase_ = Phase::fading_in;
    time_ = 0.0;
    title_ = title;
    title_left_ = timing_.title;
}

bool TravelFade::update(double dt) {
    time_ += dt;
    title_left_ = std::max(0.0, title_left_ - dt);
    // Only the switch to dark returns true; later frames in dark return false, so the caller loads
    // once.
    if (phase_ == Phase::fading_out && time_ >= timing_.fade_out) {
        phase_ = Phase::dark;
        return true;
    }
    if (phase_ == Phase::fading_in && time_ >= timing_.fade_in) phase_ = Phase::idle;
    return false;
}

int TravelFade::cover() const {
    // A zero or negative length counts as complete, which avoids dividing by zero and makes that
    // fade instant; fade_out 0.2 at time 0.1 gives 255 × 0.5, rounded to 128.
    const auto part = [this](double length) { return length <= 0.0 ? 1.0 : std::clamp(time_ / length, 0.0, 1.0); };
    switch (phase_) {
        case Phase::fading_out: return static_cast<int>(std::lround(255.0 * part(timing_.fade_out)));
        case Phase::dark: return 255;
        case Phase::fading_in: return static_cast<int>(std::lround(255.0 * (1.0 - part(timing_.fade_in))));
        case Phase::idle: break;
    }
    return 0;
}

void TravelFade::draw(SDL_Surface* world) {
    if (!world) return;
    if (const int alpha = cover(); alpha > 0)
        fill_rect_blend(world, SDL_Rect{0, 0, world->w, world->h}, SDL_Color{0, 0, 0, static_cast<Uint8>(alpha)});
    if (!title_shown()) return;
    if (!font_.valid()) font_ = Font::system(config().FONT_NAME, TITLE_FONT_SIZE);
    if (!rendered_ || rendered_title_ != title_) {
        rendered_ = font_.render(title_, TITLE_COLOR);
        rendered_title_ = title_;
    }
    if (!rendered_) return;
    // The title fades over its last TITLE_FADE seconds: with 0.25 seconds left, fade is 0.5, so
    // the band's alpha is 80 and the text's 128.
    const double fade = title_left_ < TITLE_FADE ? title_left_ / TITLE_FADE : 1.0;
    const int pad = 18;
    // The band is centred like the text and reaches 3 × pad past it on each side and pad above and
    // below.
    const SDL_Rect band{(world->w - rendered_->w) / 2 - 3 * pad, TITLE_TOP - pad, rendered_->w + 6 * pad, rendered_->h + 2 * pad};
    fill_rect_blend(world, band, SDL_Color{8, 6, 20, static_cast<Uint8>(std::lround(160.0 * fade))});
    fill_rect_blend(world, SDL_Rect{band.x + pad, band.y + band.h - 6, band.w - 2 * pad, 2},
                    SDL_Color{TITLE_COLOR.r, TITLE_COLOR.g, TITLE_COLOR.b, static_cast<Uint8>(std::lround(200.0 * fade))});
    set_alpha(rendered_.get(), static_cast<Uint8>(std::lround(255.0 * fade)));
    blit(rendered_.get(), world, (world->w - rendered_->w) / 2, TITLE_TOP);
}

}  // namespace vd
