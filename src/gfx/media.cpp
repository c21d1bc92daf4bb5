#include "gfx/media.h"

#include "common/print_line.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <string>

namespace vd {

namespace {

// Drivers that show nothing on any screen (SDL's "evdev" only reads input devices): used only when
// SDL_VIDEODRIVER names them.
bool shows_nothing(const std::string& driver) {
    return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

// One round over SDL's display drivers, in SDL's order, skipping those that show nothing. True once
// one starts; otherwise `reason` says why each failed.
bool try_display_drivers(std::string& reason) {
    reason.clear();
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string driver = SDL_GetVideoDriver(i);
        if (shows_nothing(driver)) continue;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.c_str());
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        reason += (reason.empty() ? "" : "; ") + driver + ": " + SDL_GetError();
    }
    if (reason.empty()) reason = "no display driver";
    return false;
}

}  // namespace

bool MediaLayer::start_display() {
    // A driver asked for by name (the tests' "dummy", say) is taken as it is.
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (asked && *asked) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        print_line(std::string("[!] Could not open the display: ") + SDL_GetError());
        return false;
    }
    // Otherwise a real display or none: SDL would quietly fall back on a driver that shows nothing,
    // and the game would run with no window. A display that is slow to accept gets a few tries.
    std::string reason;
    for (int attempt = 0; attempt < DISPLAY_ATTEMPTS; ++attempt) {
        if (attempt > 0) SDL_Delay(DISPLAY_RETRY_MS);
        if (try_display_drivers(reason)) return true;
    }
    print_line("[!] Could not open the display: " + reason);
    return false;
}

MediaLayer::MediaLayer() {
    // The window is drawn as a plain framebuffer: SDL's own path through a GL texture costs far
    // more than it gives on software-rendered displays.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        print_line(std::string("[!] Could not start the media layer: ") + SDL_GetError());
        return;
    }
    if (!start_display()) return;
    // Pads are optional: without the game controller layer the keyboard still plays.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        print_line(std::string("[!] Gamepads unavailable: ") + SDL_GetError());
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        print_line(std::string("[!] Audio unavailable: ") + SDL_GetError());
    IMG_Init(IMG_INIT_PNG);
    if (TTF_Init() != 0) print_line(std::string("[!] Fonts unavailable: ") + TTF_GetError());
    ok_ = true;
}

MediaLayer::~MediaLayer() {
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
}

}  // namespace vd
