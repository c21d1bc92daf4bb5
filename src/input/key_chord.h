#pragma once
// One key, with the modifiers that must be held with it: "Space", "Left Ctrl", "Ctrl+Shift+F12".
// Names are SDL's key names, so the file reads the way the keys are labelled.
#include <SDL.h>

#include <optional>
#include <string>
#include <string_view>

namespace vd {

struct KeyChord {
    SDL_Keycode key = SDLK_UNKNOWN;
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    SDL_Scancode place = SDL_SCANCODE_UNKNOWN;

    // "Ctrl+Shift+F12" and the like; nothing for an unknown key name or an empty text.
    static std::optional<KeyChord> parse(std::string_view text);
    // The key of a key press, with the modifiers held at the time (a modifier key alone has none).
    static KeyChord of_press(const SDL_Keysym& keysym);
    std::string text() const;

    // Whether a key press is this chord: the same key and at least the chord's modifiers held.
    bool matches(const SDL_Keysym& keysym) const;
    // The key's place on the keyboard, for held state (worked out once, when the chord is made).
    SDL_Scancode scancode() const { return place; }
    int modifier_count() const { return int{ctrl} + int{shift} + int{alt}; }

    // The place of a key: the default keys name places ("A" is the key left of "S"), so the key's
    // name as a place comes first, the key's place in the current layout otherwise.
    static SDL_Scancode place_of(SDL_Keycode key);

    friend bool operator==(const KeyChord&, const KeyChord&) = default;
};

}  // namespace vd
