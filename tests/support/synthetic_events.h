#pragma once
// Input events as SDL delivers them, for tests that push them into the queue or hand them to a
// screen directly.
#include <SDL.h>

#include <cstring>

namespace vd::test {

inline SDL_Event key_down(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    e.key.keysym.mod = mod;
    return e;
}

inline SDL_Event key_up(SDL_Keycode key) {
    SDL_Event e = key_down(key);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    return e;
}

inline SDL_Event text_input(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    return e;
}

// A press or a release of a mouse button at `at`.
inline SDL_Event mouse_button(Uint32 type, Uint8 button, SDL_Point at, Uint8 clicks = 1) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = clicks;
    e.button.x = at.x;
    e.button.y = at.y;
    return e;
}

inline SDL_Event left_click(int x, int y) { return mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, SDL_Point{x, y}); }

inline void push(SDL_Event e) { SDL_PushEvent(&e); }

}  // namespace vd::test
