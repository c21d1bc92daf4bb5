#include "input/key_chord.h"

#include <algorithm>
#include <cctype>

namespace vd {
namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

bool is_modifier_key(SDL_Keycode key) {
    return key == SDLK_LCTRL || key == SDLK_RCTRL || key == SDLK_LSHIFT || key == SDLK_RSHIFT ||
           key == SDLK_LALT || key == SDLK_RALT || key == SDLK_LGUI || key == SDLK_RGUI;
}

// Strips one leading "Ctrl+", "Shift+" or "Alt+" (any letter case) into the chord.
bool take_modifier(std::string_view& text, KeyChord& chord) {
    struct Prefix {
        std::string_view word;
        bool KeyChord::*flag;
    };
    static constexpr Prefix PREFIXES[] = {{"ctrl+", &KeyChord::ctrl}, {"shift+", &KeyChord::shift}, {"alt+", &KeyChord::alt}};
    for (const Prefix& prefix : PREFIXES) {
        if (text.size() <= prefix.word.size()) continue;
        const bool same = std::equal(prefix.word.begin(), prefix.word.end(), text.begin(), [](char a, char b) {
            return a == std::tolower(static_cast<unsigned char>(b));
        });
        if (!same) continue;
        chord.*prefix.flag = true;
        text = trimmed(text.substr(prefix.word.size()));
        return true;
    }
    return false;
}

}  // namespace

std::optional<KeyChord> KeyChord::parse(std::string_view text) {
    text = trimmed(text);
    KeyChord chord;
    while (take_modifier(text, chord)) {
    }
    if (text.empty() || text.size() > 40) return std::nullopt;
    const std::string name(text);
    chord.key = SDL_GetKeyFromName(name.c_str());
    if (chord.key == SDLK_UNKNOWN) return std::nullopt;
    chord.place = place_of(chord.key);
    return chord;
}

KeyChord KeyChord::of_press(const SDL_Keysym& keysym) {
    KeyChord chord;
    chord.key = keysym.sym;
    chord.place = place_of(chord.key);
    if (is_modifier_key(keysym.sym)) return chord;
    chord.ctrl = (keysym.mod & KMOD_CTRL) != 0;
    chord.shift = (keysym.mod & KMOD_SHIFT) != 0;
    chord.alt = (keysym.mod & KMOD_ALT) != 0;
    return chord;
}

std::string KeyChord::text() const {
    std::string out;
    if (ctrl) out += "Ctrl+";
    if (shift) out += "Shift+";
    if (alt) out += "Alt+";
    return out + SDL_GetKeyName(key);
}

bool KeyChord::matches(const SDL_Keysym& keysym) const {
    if (keysym.sym != key) return false;
    if (ctrl && !(keysym.mod & KMOD_CTRL)) return false;
    if (shift && !(keysym.mod & KMOD_SHIFT)) return false;
    return !alt || (keysym.mod & KMOD_ALT);
}

SDL_Scancode KeyChord::place_of(SDL_Keycode key) {
    const SDL_Scancode named = SDL_GetScancodeFromName(SDL_GetKeyName(key));
    return named != SDL_SCANCODE_UNKNOWN ? named : SDL_GetScancodeFromKey(key);
}

}  // namespace vd
