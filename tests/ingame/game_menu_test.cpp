/*
 * Tests the in-game menu and the countdown popup by feeding them hand-built SDL events and reading
 * their public state. For the menu this is the selection, option rects and font; for the popup it
 * is the remaining seconds, button rect and cancelled flag. Both also draw onto a black 1920 by
 * 1080 surface whose pixels are checked. The popup reads time through a clock function passed in,
 * so tests step time by setting a number.
 */
#include "ingame/countdown_popup.h"
#include "ingame/game_menu.h"
#include "ingame_fixture.h"

#include <gtest/gtest.h>

namespace vd {
namespace {

// Sets only the type and keysym, which is all the handlers are given in these tests.
SDL_Event key(SDL_Keycode sym) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    return e;
}

// Makes a button-down event only, with no release; the tests pass with the press alone, so both
// handlers act on it.
SDL_Event click(int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Point centre(const SDL_Rect& r) { return SDL_Point{r.x + r.w / 2, r.y + r.h / 2}; }

struct MenuTest : ::testing::Test {
    void SetUp() override { testing::media_up(); }
    SurfacePtr screen = testing::flat(1920, 1080, SDL_Color{0, 0, 0, 255});
};

// Before draw() the menu has no option rects, so keys neither move the selection nor return an
// action. After drawing, Escape returns "return".
TEST_F(MenuTest, IgnoresEventsBeforeTheFirstDraw) {
    GameMenu menu(screen.get());
    EXPECT_FALSE(menu.handle_event(key(SDLK_ESCAPE)));
    EXPECT_FALSE(menu.handle_event(key(SDLK_DOWN)));
    EXPECT_EQ(menu.selected, 0);
    menu.draw();
    EXPECT_EQ(menu.option_rects.size(), 3u);
    EXPECT_EQ(menu.handle_event(key(SDLK_ESCAPE)), "return");
}

TEST_F(MenuTest, KeysWrapAndActivate) {
    testing::LineLog log;
    GameMenu menu(screen.get());
    menu.draw();
    EXPECT_FALSE(menu.handle_event(key(SDLK_UP)));
    // Selection wraps: Up from index 0 goes to the last of three, and Down from 2 goes back to 0.
    EXPECT_EQ(menu.selected, 2);  // Up on "Options" selects "Return"
    EXPECT_FALSE(menu.handle_event(key(SDLK_DOWN)));
    EXPECT_EQ(menu.selected, 0);  // Down on "Return" selects "Options"
    // Enter on Options only prints a line and returns nothing, so the menu stays open.
    EXPECT_FALSE(menu.handle_event(key(SDLK_RETURN)));  // "Options" keeps the menu open
    EXPECT_TRUE(log.contains("Options clicked"));
    menu.handle_event(key(SDLK_DOWN));
    EXPECT_EQ(menu.handle_event(key(SDLK_RETURN)), "main_menu");
    menu.handle_event(key(SDLK_DOWN));
    EXPECT_EQ(menu.handle_event(key(SDLK_RETURN)), "return");
    EXPECT_FALSE(menu.handle_event(key(SDLK_a)));
}

TEST_F(MenuTest, PointerSelectsAndClicksActivate) {
    GameMenu menu(screen.get());
    menu.draw();
    ASSERT_EQ(menu.option_rects[1].first, "Main Menu");
    const SDL_Point main_menu = centre(menu.option_rects[1].second);
    menu.handle_event(motion(main_menu.x, main_menu.y));
    EXPECT_EQ(menu.selected, 1);
    // Motion selects only over an entry; elsewhere the last selection stays.
    menu.handle_event(motion(5, 5));  // off every entry: the selection stays
    EXPECT_EQ(menu.selected, 1);
    EXPECT_EQ(menu.handle_event(click(main_menu.x, main_menu.y)), "main_menu");
    // Only the left button activates an entry, and only over that entry.
    EXPECT_FALSE(menu.handle_event(click(main_menu.x, main_menu.y, SDL_BUTTON_RIGHT)));
    EXPECT_FALSE(menu.handle_event(click(5, 5)));
    const SDL_Point ret = centre(menu.option_rects[2].second);
    EXPECT_EQ(menu.handle_event(click(ret.x, ret.y)), "return");
}

TEST_F(MenuTest, EntriesAreCentredAndSpaced) {
    GameMenu menu(screen.get());
    menu.draw();
    // The font is asked at 4% of the screen's height (43) and the installed face's lines are 29 px
    // high; the entries stand 1.4 lines (40 px, whole pixels) apart with the middle one on the centre.
    ASSERT_EQ(menu.font.height(), 29) << "the installed font changed: work the centres out again";
    const double centres[] = {500, 540, 580};
    for (int i = 0; i < 3; ++i) {
        const SDL_Rect& r = menu.option_rects[i].second;
        EXPECT_NEAR(r.x + r.w / 2.0, 960, 1.0);
        EXPECT_NEAR(r.y + r.h / 2.0, centres[i], 1.0) << i;
    }
    // The selected entry is yellow: some pixel of "Options" is (255, 255, 0) over the darkened screen.
    const SDL_Rect& r = menu.option_rects[0].second;
    bool yellow = false;
    for (int y = r.y; y < r.y + r.h && !yellow; ++y) {
        for (int x = r.x; x < r.x + r.w && !yellow; ++x) {
            SDL_Color p = get_pixel(screen.get(), x, y);
            yellow = p.r > 240 && p.g > 240 && p.b < 20;
        }
    }
    EXPECT_TRUE(yellow);
}

// ---- countdown ----

struct FakeClock {
    double now = 1000.0;
    // The returned function reads now through this pointer, so later changes to now reach the
    // popup; the FakeClock must outlive the popup.
    CountdownPopup::WallClock fn() {
        return [this] { return now; };
    }
};

TEST_F(MenuTest, CountdownShowsFourThreeTwoOneThenZero) {
    FakeClock clock;
    CountdownPopup popup(screen.get(), Font::default_font(43), 5, clock.fn());
    EXPECT_EQ(popup.get_remaining(), 5);  // before start
    popup.start();
    struct Case {
        double elapsed;
        int remaining;
    } cases[] = {{0.01, 4}, {0.99, 4}, {1.0, 4}, {1.5, 3}, {2.5, 2}, {3.5, 1}, {3.999, 1}, {4.001, 0}, {60, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elapsed);
        clock.now = 1000.0 + c.elapsed;
        EXPECT_EQ(popup.get_remaining(), c.remaining);
        EXPECT_EQ(popup.draw(SDL_Point{0, 0}), c.remaining);
    }
}

TEST_F(MenuTest, CountdownButtonAndCancel) {
    CountdownPopup popup(screen.get(), Font::default_font(43));
    // The button is 120 by 40, centred at x 960 (900 + 60), with its top at y 590.
    EXPECT_EQ((std::array{popup.button_rect.x, popup.button_rect.y, popup.button_rect.w, popup.button_rect.h}),
              (std::array{900, 590, 120, 40}));
    struct Case {
        SDL_Event event;
        bool cancels;
    } cases[] = {
        {click(900, 590), true},   {click(1019, 629), true},  {click(1020, 600), false},
        {click(899, 600), false},  {click(960, 630), false},  {click(960, 610, SDL_BUTTON_RIGHT), false},
        {key(SDLK_ESCAPE), true},  {key(SDLK_RETURN), false}, {motion(960, 610), false},
    };
    // Edges count at 900 and 590 but not at 1020 and 630, matching a 120 by 40 rect. Only a left
    // click inside the button or Escape cancels. A fresh popup for each case keeps one cancel from
    // carrying into the next.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        CountdownPopup fresh(screen.get(), Font::default_font(43));
        fresh.start();
        fresh.handle_event(cases[i].event);
        EXPECT_EQ(fresh.cancelled, cases[i].cancels);
    }
}

TEST_F(MenuTest, CountdownButtonLightsUnderThePointer) {
    CountdownPopup popup(screen.get(), Font::default_font(43));
    popup.start();
    popup.draw(SDL_Point{0, 0});
    SDL_Color idle = get_pixel(screen.get(), 903, 593);
    popup.draw(SDL_Point{905, 600});
    SDL_Color lit = get_pixel(screen.get(), 903, 593);
    // Idle, the button is (60, 60, 60); with the pointer at (905, 600) inside it, it lights to
    // (120, 120, 120).
    EXPECT_EQ((std::array{idle.r, idle.g, idle.b}), (std::array<Uint8, 3>{60, 60, 60}));
    EXPECT_EQ((std::array{lit.r, lit.g, lit.b}), (std::array<Uint8, 3>{120, 120, 120}));
}

}  // namespace
}  // namespace vd
