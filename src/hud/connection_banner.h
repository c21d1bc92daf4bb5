#pragma once
// The banner over the world while the connection to the server is lost during play: it says that
// the client reconnects, and once that has gone on for OFFER_AFTER seconds it offers the way back
// to the title menu (Enter or a click on its button).
#include "gfx/surface.h"

#include <SDL.h>

namespace vd {

class ConnectionBanner {
public:
    static constexpr double OFFER_AFTER = 30.0;
    static constexpr const char* TEXT = "Connection lost \xE2\x80\x94 reconnecting\xE2\x80\xA6";
    static constexpr const char* RETURN_LABEL = "Return to title menu";
    static constexpr const char* RETURN_HINT = "The client keeps trying meanwhile. Press Enter or click to leave";
    static constexpr SDL_Color DIM{0, 0, 0, 110};
    static constexpr SDL_Color BAND{20, 22, 34, 230};
    static constexpr SDL_Color EDGE{212, 175, 55, 255};
    static constexpr SDL_Color TEXT_COLOR{245, 235, 210, 255};

    // `now` in seconds (any steady clock).
    void show(double now);
    void hide();
    bool shown() const { return shown_; }
    void update(double now) { now_ = now; }
    bool offers_return() const { return shown_ && now_ - since_ >= OFFER_AFTER; }
    // Whether the event chooses the way back: Enter, or a left click on the button (`pointer` in
    // world-surface pixels). Only while it is offered.
    bool chooses_return(const SDL_Event& event, SDL_Point pointer) const;

    // On a world surface of `width` by `height` pixels.
    static SDL_Rect band(int width, int height);
    static SDL_Rect return_button(int width, int height);
    void draw(SDL_Surface* world);

private:
    bool shown_ = false;
    double since_ = 0.0;
    double now_ = 0.0;
    SurfacePtr text_;
    SurfacePtr label_;
    SurfacePtr hint_;
};

}  // namespace vd
