#pragma once
// The connection's state at a glance, at the bottom of the title menu and the login screen: a
// small line while the server cannot be reached, gone once a later attempt connects.
#include "gfx/font.h"

#include <SDL.h>

#include <string>

namespace vd {

class GameClient;

class ConnectionLine {
public:
    static constexpr SDL_Color TEXT{255, 170, 150, 255};

    // "Server unreachable: {host}:{port}" while the latest attempt to connect failed, else "".
    static std::string text(const GameClient& client);
    // Draws the line centred on the bottom edge of the window; returns the rectangle covered.
    static SDL_Rect draw(SDL_Surface* target, const Font& font, const GameClient& client);
};

}  // namespace vd
