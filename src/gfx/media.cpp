#include "gfx/media.h"

#include "common/print_line.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

namespace vd {

MediaLayer::MediaLayer() {
    // The window is drawn as a plain framebuffer: SDL's own path through a GL texture costs far
    // more than it gives on software-rendered displays.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        print_line(std::string("[!] Could not start the media layer: ") + SDL_GetError());
        return;
    }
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
