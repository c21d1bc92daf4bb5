/*
 * Reads the key bindings and the pads together. held ORs the keys bound to each movement action,
 * taken from the given keyboard state, with what the pads hold. press_action sends key presses to
 * the bindings and every other event to the pad button mapping.
 */
#include "input/play_controls.h"

#include <utility>

namespace vd {

PlayControls::PlayControls(KeyBindings key_bindings) : bindings(std::move(key_bindings)) {}

PlayerKeys PlayControls::held(const Uint8* keyboard_state) const {
    const PadSession::Held pad = pads.held();
    PlayerKeys keys;
    keys.left = bindings.held(InputAction::run_left, keyboard_state) || pad.left;
    keys.right = bindings.held(InputAction::run_right, keyboard_state) || pad.right;
    keys.jump = bindings.held(InputAction::jump, keyboard_state) || pad.jump;
    keys.attack = bindings.held(InputAction::attack, keyboard_state) || pad.attack;
    return keys;
}

std::optional<InputAction> PlayControls::press_action(const SDL_Event& event) const {
    if (event.type == SDL_KEYDOWN) return bindings.action_for_press(event.key.keysym);
    return PadSession::play_action(event);
}

}  // namespace vd
