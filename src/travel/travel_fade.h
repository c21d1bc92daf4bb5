#pragma once
// The picture of a change of map: the world fades to black, stays dark while the new map loads,
// fades in again, and the new map's title shows for a few seconds.
#include <SDL.h>

#include <string>

#include "gfx/font.h"
#include "gfx/surface.h"

namespace vd {

class TravelFade {
public:
    struct Timing {
        double fade_out = 0.2;  // seconds
        double fade_in = 0.35;
        double title = 3.0;     // the title's time on screen, its last half second fading
    };
    enum class Phase { idle, fading_out, dark, fading_in };
    static constexpr int TITLE_FONT_SIZE = 56;
    static constexpr int TITLE_TOP = 250;  // pixels from the top of the world surface
    static constexpr SDL_Color TITLE_COLOR{255, 236, 190, 255};

    TravelFade() = default;
    explicit TravelFade(Timing timing) : timing_(timing) {}

    void start_out();
    // After the new map (or, when it could not be loaded, the old one) is in place.
    void start_in(const std::string& title);
    // Advances the clock; true once, on the frame the fade-out reaches black.
    bool update(double dt);
    // The black over the world and the title over that.
    void draw(SDL_Surface* world);

    Phase phase() const { return phase_; }
    // The world's cover, 0 (clear) to 255 (black).
    int cover() const;
    bool title_shown() const { return title_left_ > 0.0 && !title_.empty(); }
    const std::string& title() const { return title_; }

private:
    Timing timing_;
    Phase phase_ = Phase::idle;
    double time_ = 0.0;
    double title_left_ = 0.0;
    std::string title_;
    Font font_;
    SurfacePtr rendered_;
    std::string rendered_title_;
};

}  // namespace vd
