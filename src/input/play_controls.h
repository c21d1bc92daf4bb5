#pragma once
// The controls of one stay in the world: the player's key bindings and the connected pads, read
// together. Keys and pads work side by side; either can run, jump and attack.
#include "input/key_bindings.h"
#include "input/key_latch.h"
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
    // Notes a key press for the next frame's held keys (a tap shorter than a frame still counts).
    void note(const SDL_Event& event) { latch_.note(event); }
    // Once a frame: the held keys with the taps noted since the last call (which are then
    // forgotten, read or not).
    PlayerKeys held_this_frame(const Uint8* keyboard_state, int count) { return held(latch_.take(keyboard_state, count)); }
    // The press action of a key press (through the bindings) or a pad button press, or nothing.
    std::optional<InputAction> press_action(const SDL_Event& event) const;

    KeyBindings bindings;
    PadSession pads;

private:
    KeyLatch latch_;
};

}  // namespace vd
