#pragma once
// Which keys do which action. Starts with the keys of the table in input_action.h; a player's
// changes live in a small text file, one action a line: "jump = Space" or "run_left = Left, A".
#include "input/input_action.h"
#include "input/key_chord.h"

#include <SDL.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vd {

class KeyBindings {
public:
    static constexpr std::size_t MAX_KEYS_PER_ACTION = 4;
    static constexpr std::size_t MAX_FILE_BYTES = 64 * 1024;

    KeyBindings();  // the default keys

    // The file's bindings over the defaults. A missing file gives the defaults silently; a bad or
    // unknown line, or a key another action holds, prints one "[Warning]" line and that action
    // keeps its default keys.
    static KeyBindings load(const std::string& path);
    static KeyBindings from_text(std::string_view text);
    std::string to_text() const;
    // Writes the file whole (through a temporary file), creating its folder; prints a line on failure.
    bool save(const std::string& path) const;

    const std::vector<KeyChord>& keys(InputAction action) const;
    // "Left, A": the keys as the file and the screens show them.
    std::string keys_text(InputAction action) const;

    // The action that already has this key, leaving `except` aside.
    std::optional<InputAction> holder_of(const KeyChord& chord, InputAction except) const;
    // Gives the action this one key. A key another action has is refused: that action is returned
    // and nothing changes.
    std::optional<InputAction> rebind(InputAction action, KeyChord chord);
    void reset();
    bool is_default() const;

    // The press action a key press starts: the matching key with the most modifiers wins, so F12
    // and Ctrl+Shift+F12 can do different things.
    std::optional<InputAction> action_for_press(const SDL_Keysym& keysym) const;
    // Whether one of the action's keys is held in SDL's keyboard state (indexed by scancode).
    bool held(InputAction action, const Uint8* keyboard_state) const;

private:
    // Two actions that have the same key, if any.
    std::optional<std::pair<InputAction, InputAction>> first_shared_key() const;

    std::array<std::vector<KeyChord>, INPUT_ACTIONS.size()> keys_;
};

}  // namespace vd
