/*
 * Latches key presses between frames: note records the keyboard place of each first press, and
 * take lays those places over SDL's keyboard state as held for one frame, then empties the latch.
 */
#include "input/key_latch.h"

#include "input/key_chord.h"

#include <algorithm>
#include <cstring>

namespace vd {

void KeyLatch::note(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN || event.key.repeat != 0) return;
    SDL_Scancode place = event.key.keysym.scancode;
    // A press that carries no scancode takes the place its keycode maps to.
    if (place == SDL_SCANCODE_UNKNOWN) place = KeyChord::place_of(event.key.keysym.sym);
    if (place > SDL_SCANCODE_UNKNOWN && place < SDL_NUM_SCANCODES) pressed_.set(static_cast<std::size_t>(place));
}

const Uint8* KeyLatch::take(const Uint8* keyboard_state, int count) {
    // With nothing latched, the caller's own array comes back unchanged and nothing is copied.
    if (pressed_.none()) return keyboard_state;
    merged_.fill(0);
    // The array is zeroed first, so a count below SDL_NUM_SCANCODES leaves the remaining places
    // released; a larger count is capped.
    if (keyboard_state && count > 0)
        std::memcpy(merged_.data(), keyboard_state, static_cast<std::size_t>(std::min(count, int{SDL_NUM_SCANCODES})));
    for (std::size_t place = 0; place < pressed_.size(); ++place)
        if (pressed_[place]) merged_[place] = 1;
    pressed_.reset();
    return merged_.data();
}

}  // namespace vd
