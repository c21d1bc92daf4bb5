#pragma once
// The controls of one stay in the world: the player's key bindings and the connected pads, read
// together. Keys and pads work side by side; either can run, jump and attack.
#include "input/key_bindings.h"
#include "input/pad_session.h"
#include "player/player.h"

#include <SDL.h>

#include <optional>

namespace vd {

class PlayControls {
public:
    explicit PlayControls(KeyBindings key_bindings = KeyBindings());

    // The movement step's keys: the held keys of the bindings or the pads' sticks and buttons.
    PlayerKeys held(const Uint8* keyboard_state) const;
    // The press action of a key press (through the bindings) or a pad button press, or nothing.
    std::optional<InputAction> press_action(const SDL_Event& event) const;

    KeyBindings bindings;
    PadSession pads;
};

}  // namespace vd
