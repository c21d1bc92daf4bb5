#pragma once
// The key that drinks the first health potion of the bag. One place, so that key bindings can
// take it over.
#include <SDL.h>

namespace vd {

inline constexpr SDL_Keycode POTION_KEY = SDLK_h;

}  // namespace vd
