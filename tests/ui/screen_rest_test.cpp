// Front-end screens draw only when their picture may have changed, and read input every frame.
#include "ui/screen_rest.h"

#include "audio/audio_manager.h"
#include "core/clock.h"
#include "gfx/raster.h"
#include "network/game_client.h"
#include "ui/login.h"
#include "ui/menu.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vd {
namespace {

using namespace vd::test;

TEST(ScreenRest, DrawsWhenWokenOrWhenANamedMomentPasses) {
    struct Frame {
        double now;
        const char* before;  // "", "wake", or "at" (wake at now + 1)
        bool draws;
    };
    struct Case {
        std::string name;
        std::vector<Frame> frames;
    };
    const Case cases[] = {
        {"the first frames draw, then it rests", {{0, "", true}, {1, "", true}, {2, "", false}, {3, "", false}}},
        {"a wake draws two frames", {{0, "", true}, {1, "", true}, {2, "wake", true}, {3, "", true}, {4, "", false}}},
        {"a named moment draws once it has passed",
         {{0, "", true}, {1, "", true}, {2, "at", false}, {3, "", false}, {3.5, "", true}, {4, "", true}, {5, "", false}}},
        {"the earliest named moment counts", {{0, "at", true}, {0.5, "at", true}, {1.2, "", true}, {1.3, "", true}, {1.4, "", false}}},
    };
    for (const Case& c : cases) {
        ScreenRest rest;
        int index = 0;
        for (const Frame& f : c.frames) {
            const std::string before = f.before;
            if (before == "wake") rest.wake();
            if (before == "at") rest.wake_at(f.now + 1);
            EXPECT_EQ(rest.due(f.now), f.draws) << c.name << ", frame " << index;
            ++index;
        }
    }
}

class RestingScreens : public UiTest {
protected:
    static constexpr Uint32 MARKER = 0x00FF00FFu;
    // A mark only a new picture wipes out, in the window's top-left corner.
    void mark() { SDL_FillRect(window().surface(), &marker_rect_, MARKER); }
    bool marked() {
        SDL_Surface* s = window().surface();
        const auto* row = static_cast<const Uint32*>(s->pixels);
        return (row[1] & 0x00FFFFFFu) == MARKER;
    }
    // Pixels of the title menu's highlight colour inside a rectangle of the window.
    int highlighted(const SDL_Rect& r) {
        SDL_Surface* s = window().surface();
        int count = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) {
                const SDL_Color c = get_pixel(s, x, y);
                count += c.r == 50 && c.g == 150 && c.b == 255;
            }
        return count;
    }
    SDL_Rect marker_rect_{0, 0, 3, 3};
};

// The title menu keeps its picture while nothing happens, and draws at once after a key, and after
// a hover that it applies only after drawing (the settled frames show the new highlight).
TEST_F(RestingScreens, TitleMenuRestsAndRedrawsOnInput) {
    AudioManager audio;
    Menu menu(window(), audio);
    FrameScript script;
    std::vector<std::string> seen;
    script.on("Menu", 5, [&] { mark(); });
    script.on("Menu", 40, [&] {
        if (marked()) seen.push_back("rested");
        push_key(SDLK_DOWN);
    });
    script.on("Menu", 43, [&] {
        if (!marked()) seen.push_back("drawn after the key");
        if (highlighted(menu.option_rects[1]) > 20) seen.push_back("Settings highlighted");
        mark();
    });
    script.on("Menu", 80, [&] {
        if (marked()) seen.push_back("rested again");
        const SDL_Rect& exit = menu.option_rects[2];
        push_motion(exit.x + exit.w / 2, exit.y + exit.h / 2);
    });
    script.on("Menu", 84, [&] {
        if (!marked()) seen.push_back("drawn after the hover");
        if (highlighted(menu.option_rects[2]) > 20 && highlighted(menu.option_rects[1]) == 0)
            seen.push_back("Exit highlighted");
        push_key(SDLK_RETURN);
    });
    menu.set_frame_hook(script.hook());
    EXPECT_EQ(menu.run(), "exit");
    EXPECT_EQ(seen, (std::vector<std::string>{"rested", "drawn after the key", "Settings highlighted", "rested again",
                                              "drawn after the hover", "Exit highlighted"}));
}

// The login screen draws again when its text cursor blinks, without any input, and rests between
// blinks.
TEST_F(RestingScreens, LoginRedrawsForTheCursorBlinkAlone) {
    GameClient client("127.0.0.1", 1);
    Login login(window(), client);
    double wiped_at = -1;
    int frames = 0;
    std::vector<std::string> seen;
    StepScript steps;
    steps.then("Login", [&] { return ++frames > 5; }, [&] { mark(); })
        .then("Login", [&] { return !marked(); },
              [&] {
                  // A blink drew the picture; it is marked again once its settling frames are drawn.
                  wiped_at = now_seconds();
                  frames = 0;
              })
        .then("Login", [&] { return ++frames > ScreenRest::SETTLE_FRAMES; }, [&] { mark(); })
        .then("Login", [&] { return now_seconds() > wiped_at + CursorBlink::BLINK_SECONDS / 2; },
              [&] {
                  if (marked()) seen.push_back("rested between blinks");
              })
        .then("Login", [&] { return now_seconds() > wiped_at + CursorBlink::BLINK_SECONDS + 0.1; },
              [&] {
                  if (!marked()) seen.push_back("drawn for the next blink");
                  push_key(SDLK_ESCAPE);
              });
    login.set_frame_hook(steps.hook(5000));
    EXPECT_TRUE(login.run().empty());
    EXPECT_TRUE(steps.finished());
    EXPECT_EQ(seen, (std::vector<std::string>{"rested between blinks", "drawn for the next blink"}));
}

}  // namespace
}  // namespace vd
