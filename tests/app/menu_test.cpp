/*
 * Tests the main menu's keyboard, mouse and hover handling and its layout, on an 800 by 600 window
 * that one test resizes. Tests that read option_rects draw the menu first; the layout test shows
 * that the rects follow the size at the last draw. Synthetic SDL events go to handle_event, which
 * returns the chosen option's name or nothing.
 */
#include "ui/menu.h"

#include "audio/audio_manager.h"
#include "core/config.h"
#include "gfx/media.h"
#include "gfx/window.h"

#include <gtest/gtest.h>

namespace vd {
namespace {

// Only the type and the key symbol are set; every other field stays zero.
SDL_Event key(SDL_Keycode k) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    return e;
}

SDL_Event click(int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Point centre(const SDL_Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The global config is saved and restored, since the tests set SCREEN_WIDTH and
        // SCREEN_HEIGHT and the layout follows them.
        saved_ = config();
        config().SCREEN_WIDTH = 800;
        config().SCREEN_HEIGHT = 600;
        window_ = std::make_unique<Window>(800, 600, false, "Valdrenn");
    }
    void TearDown() override {
        window_.reset();
        config() = saved_;
    }
    // Declared first, the media layer is constructed before the window and the audio manager and
    // destroyed after them.
    MediaLayer media_;
    Config saved_;
    std::unique_ptr<Window> window_;
    AudioManager audio_;
};

TEST_F(MenuTest, ArrowKeysWrapAndReturnChooses) {
    Menu menu(*window_, audio_);
    menu.draw();
    EXPECT_EQ(menu.selected, 0);
    // Up from the first of the three options wraps round to the last; moving alone never chooses,
    // so nothing is returned.
    EXPECT_FALSE(menu.handle_event(key(SDLK_UP)));
    EXPECT_EQ(menu.selected, 2) << "up from Start highlights Exit";
    menu.handle_event(key(SDLK_DOWN));
    menu.handle_event(key(SDLK_DOWN));
    EXPECT_EQ(menu.selected, 1);
    EXPECT_EQ(menu.handle_event(key(SDLK_RETURN)), "settings");
    EXPECT_FALSE(menu.handle_event(key(SDLK_ESCAPE))) << "there is no Escape key";
}

TEST_F(MenuTest, ClicksChooseOnlyOverAnOption) {
    Menu menu(*window_, audio_);
    menu.draw();
    EXPECT_FALSE(menu.handle_event(click(5, 5)));
    EXPECT_EQ(menu.selected, 0);
    SDL_Point exit = centre(menu.option_rects[2]);
    // A right click over Exit does nothing, while a left click both selects it and chooses it.
    EXPECT_FALSE(menu.handle_event(click(exit.x, exit.y, SDL_BUTTON_RIGHT)));
    EXPECT_EQ(menu.handle_event(click(exit.x, exit.y)), "exit");
    EXPECT_EQ(menu.selected, 2);
}

TEST_F(MenuTest, HoverFollowsOnlyAMovingPointer) {
    Menu menu(*window_, audio_);
    menu.draw();
    SDL_Point settings = centre(menu.option_rects[1]);
    menu.update_hover(settings);
    EXPECT_EQ(menu.selected, 1);
    menu.handle_event(key(SDLK_DOWN));
    EXPECT_EQ(menu.selected, 2);
    // The pointer is at the same point as in the last update, so the highlight the Down key set is
    // kept.
    menu.update_hover(settings);
    EXPECT_EQ(menu.selected, 2) << "a pointer that rests does not change the highlight";
    menu.update_hover({1, 1});
    EXPECT_EQ(menu.selected, 2) << "outside every option the selection stays";
}

TEST_F(MenuTest, RunReturnsTheChoiceFromPushedEvents) {
    Menu menu(*window_, audio_);
    SDL_Event down = key(SDLK_DOWN), ret = key(SDLK_RETURN);
    SDL_PushEvent(&down);
    SDL_PushEvent(&down);
    SDL_PushEvent(&ret);
    // run takes the queued events itself: two Downs from Start reach Exit, and Return chooses it.
    EXPECT_EQ(menu.run(), "exit");
}

TEST_F(MenuTest, LayoutFollowsTheConfiguredSize) {
    Menu menu(*window_, audio_);
    menu.draw();
    EXPECT_EQ(centre(menu.option_rects[0]).x, 400);
    const int spacing = 40;  // max(40, 600 * 0.06)
    // 600 * 0.06 = 36 is below the floor, so the spacing is 40, with 1 allowed for rounding.
    EXPECT_NEAR(centre(menu.option_rects[1]).y - centre(menu.option_rects[0]).y, spacing, 1);
    config().SCREEN_WIDTH = 1280;
    config().SCREEN_HEIGHT = 720;
    window_->set_mode(1280, 720, false);
    menu.draw();
    EXPECT_EQ(centre(menu.option_rects[0]).x, 640);
    EXPECT_NEAR(centre(menu.option_rects[1]).y - centre(menu.option_rects[0]).y, 43, 1);  // 720 * 0.06
}

}  // namespace
}  // namespace vd
