/*
 * Tests DrawPace, which decides for each frame whether to draw. It uses the window flags, the
 * window events passed to note(), and the frame time in milliseconds. A focused window draws every
 * frame and an unfocused one at the chosen rate, where 0 means full rate. A minimised or hidden
 * window does not draw at all.
 */
#include "gfx/draw_pace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vd {
namespace {

SDL_Event window_event(SDL_WindowEventID id) {
    // Zero-initialised so only the type and the window event id are set.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = id;
    return e;
}

// One second of a 60-frames-a-second loop: the frames that draw.
int frames_drawn(DrawPace& pace, Uint32 flags, double start_ms) {
    int drawn = 0;
    // Frame i falls at start_ms + i * 16.67 ms, covering one second from start_ms.
    for (int i = 0; i < 60; ++i) drawn += pace.draw_now(flags, start_ms + i * 1000.0 / 60);
    return drawn;
}

TEST(DrawPace, DrawsByTheWindowsState) {
    struct Case {
        std::string name;
        int unfocused_fps;
        std::vector<SDL_WindowEventID> events;
        Uint32 flags;
        int drawn;  // of 60 frames in one second
    };
    // At 10 frames a second while unfocused, 10 of the 60 frames draw; a minimised or hidden flag
    // gives 0 even at full unfocused rate.
    const Case cases[] = {
        {"focused", 10, {}, 0, 60},
        {"never told about the focus", 10, {SDL_WINDOWEVENT_SHOWN}, 0, 60},
        {"behind another window", 10, {SDL_WINDOWEVENT_FOCUS_LOST}, 0, 10},
        {"behind another window, 30 chosen", 30, {SDL_WINDOWEVENT_FOCUS_LOST}, 0, 30},
        {"behind another window, full rate chosen", 0, {SDL_WINDOWEVENT_FOCUS_LOST}, 0, 60},
        {"focus back", 10, {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}, 0, 60},
        {"minimised", 10, {}, SDL_WINDOW_MINIMIZED, 0},
        {"hidden", 10, {}, SDL_WINDOW_HIDDEN, 0},
        {"minimised and unfocused", 0, {SDL_WINDOWEVENT_FOCUS_LOST}, SDL_WINDOW_MINIMIZED | SDL_WINDOW_SHOWN, 0},
    };
    for (const Case& c : cases) {
        DrawPace pace(c.unfocused_fps);
        for (SDL_WindowEventID id : c.events) pace.note(window_event(id));
        EXPECT_EQ(frames_drawn(pace, c.flags, 5000.0), c.drawn) << c.name;
    }
}

// After the window shows again, or is uncovered while unfocused, the next frame draws at once.
TEST(DrawPace, ShownAgainDrawsAtOnce) {
    DrawPace pace(10);
    pace.note(window_event(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_TRUE(pace.draw_now(0, 1000.0));
    EXPECT_FALSE(pace.draw_now(0, 1016.0));
    // No draw while minimised, and the first visible frame after it draws despite the rate limit.
    EXPECT_FALSE(pace.draw_now(SDL_WINDOW_MINIMIZED, 1033.0));
    EXPECT_TRUE(pace.draw_now(0, 1050.0)) << "restored: drawn in the first frame";
    EXPECT_FALSE(pace.draw_now(0, 1066.0));
    pace.note(window_event(SDL_WINDOWEVENT_EXPOSED));
    EXPECT_TRUE(pace.draw_now(0, 1083.0)) << "uncovered: drawn in the next frame";
    EXPECT_FALSE(pace.draw_now(0, 1100.0));
    // 1184 is 101 ms after the draw at 1083, past a tenth of a second at 10 frames a second; 1100,
    // only 17 ms later, was not.
    EXPECT_TRUE(pace.draw_now(0, 1184.0)) << "then again a tenth of a second later";
}

}  // namespace
}  // namespace vd
