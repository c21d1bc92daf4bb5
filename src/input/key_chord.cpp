/*
 * Converts between a chord's written form, such as "Ctrl+Shift+F12", and SDL keycodes, scancodes
 * and key events. parse strips any run of Ctrl, Shift or Alt prefixes and resolves the rest
 * through SDL's key names, with "Comma" standing in for a comma; it then records the key's
 * scancode place. text writes the same form back, of_press builds a chord from a press, and
 * matches tests a press against the modifiers a chord requires.
 */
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
        // At least one character must follow the prefix, so "Ctrl+" alone is left whole for
        // key_named.
        if (text.size() <= prefix.word.size()) continue;
        // Only the text is folded to lower case, since the prefix words already are; "SHIFT+ a"
        // sets shift and leaves "a".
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

// The key's name as written: the bindings file separates keys with commas, so a comma in a name
// (the comma key ",", the keypad's "Keypad ,") is written as the word "Comma".
std::string written_name(SDL_Keycode key) {
    std::string name = SDL_GetKeyName(key);
    // The search resumes where "Comma" was put in, which holds no comma, so "Keypad ," becomes
    // "Keypad Comma" and the loop ends.
    for (std::size_t at = name.find(','); at != std::string::npos; at = name.find(',', at)) name.replace(at, 1, "Comma");
    return name;
}

// The key of a written name: SDL's own name, or one with "Comma" (any letter case) for a comma.
SDL_Keycode key_named(const std::string& name) {
    if (const SDL_Keycode key = SDL_GetKeyFromName(name.c_str()); key != SDLK_UNKNOWN) return key;
    static constexpr std::string_view WORD = "comma";
    std::string folded = name;
    std::transform(folded.begin(), folded.end(), folded.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string with_commas = name;
    // Searching the folded copy from the end means each five-to-one replacement never moves
    // positions still to be visited; lower-casing keeps lengths, so positions match. Example:
    // "Keypad COMMA" becomes "Keypad ,".
    for (std::size_t at = folded.rfind(WORD); at != std::string::npos; at = at == 0 ? std::string::npos : folded.rfind(WORD, at - 1))
        with_commas.replace(at, WORD.size(), ",");
    // With no "comma" in the name it stays unknown; otherwise SDL decides on the rewritten name.
    return with_commas == name ? SDLK_UNKNOWN : SDL_GetKeyFromName(with_commas.c_str());
}

}  // namespace

std::optional<KeyChord> KeyChord::parse(std::string_view text) {
    text = trimmed(text);
    KeyChord chord;
    // Loops so that prefixes combine in any order, as in "Shift+Ctrl+F12"; a repeated prefix just
    // sets its flag again.
    while (take_modifier(text, chord)) {
    }
    // Names longer than 40 characters are refused before they reach SDL.
    if (text.empty() || text.size() > 40) return std::nullopt;
    const std::string name(text);
    chord.key = key_named(name);
    if (chord.key == SDLK_UNKNOWN) return std::nullopt;
    chord.place = place_of(chord.key);
    return chord;
}

KeyChord KeyChord::of_press(const SDL_Keysym& keysym) {
    KeyChord chord;
    chord.key = keysym.sym;
    chord.place = place_of(chord.key);
    // A modifier pressed on its own gives a chord of that key alone, so Left Ctrl is not recorded
    // as Ctrl+Left Ctrl.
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
    return out + written_name(key);
}

bool KeyChord::matches(const SDL_Keysym& keysym) const {
    // Extra modifiers held during the press are ignored; only the ones the chord asks for must be
    // down, and either side's Ctrl, Shift or Alt counts.
    if (keysym.sym != key) return false;
    if (ctrl && !(keysym.mod & KMOD_CTRL)) return false;
    if (shift && !(keysym.mod & KMOD_SHIFT)) return false;
    return !alt || (keysym.mod & KMOD_ALT);
}

SDL_Scancode KeyChord::place_of(SDL_Keycode key) {
    // Looks first for the scancode with the same name as the key, and falls back to SDL's mapping
    // for the current keyboard layout.
    const SDL_Scancode named = SDL_GetScancodeFromName(SDL_GetKeyName(key));
    return named != SDL_SCANCODE_UNKNOWN ? named : SDL_GetScancodeFromKey(key);
}

}  // namespace vd
