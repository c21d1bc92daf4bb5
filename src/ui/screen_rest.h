#pragma once
// Lets a front-end screen rest: its loop still runs at the frame rate and takes the input events
// of every frame, but it draws its picture again only when something may have changed it: an
// event (a key, typing, the pointer moving over an option, a window event that spoils the
// picture), a server reply, or a moment the screen named in advance (the text cursor's blink).
//
//     ScreenRest rest;
//     for (;;) {
//         rest.wake_at(cursor_.next_change());
//         if (rest.due()) draw();
//         ...
//         while (SDL_PollEvent(&e)) { rest.wake(); ... }
//         if (reply) rest.wake();
//     }
//
// A screen may apply what an event changed after the next draw (a hover read from the pointer
// once the picture is drawn), so a wake draws the next SETTLE_FRAMES frames. Something that moves
// on its own (an animation) calls wake() on every frame it moves.
namespace vd {

class ScreenRest {
public:
    static constexpr int SETTLE_FRAMES = 2;

    // Whether this frame draws the picture; called once per frame. The first frames draw.
    bool due();
    bool due(double now);
    // Something shown may have changed.
    void wake() { frames_left_ = SETTLE_FRAMES; }
    // Something shown changes once `when` (seconds, as now_seconds() counts) has passed.
    void wake_at(double when);

private:
    int frames_left_ = SETTLE_FRAMES;
    double deadline_ = -1.0;  // none when negative
};

}  // namespace vd
