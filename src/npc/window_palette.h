#pragma once
// The colours the people's windows (a dialogue, a shop) share, so that they read as one set.
#include <SDL.h>

namespace vd::npc_palette {

constexpr SDL_Color PANEL{22, 20, 34, 238};
constexpr SDL_Color EDGE{214, 176, 96, 255};
constexpr SDL_Color TITLE{255, 214, 110, 255};
constexpr SDL_Color INK{236, 232, 222, 255};
constexpr SDL_Color HINT{160, 156, 170, 255};

}  // namespace vd::npc_palette
