#pragma once
// Keys pressed since the held keys were last read. A key pressed and let go between two frames (a
// quick tap while a frame ran long) still counts as held for the next frame, so a tapped jump is
// never lost; a key that stays down is simply held, as before.
#include <SDL.h>

#include <array>
#include <bitset>

namespace vd {

class KeyLatch {
public:
    // Notes a key press (repeats add nothing: the key is down already).
    void note(const SDL_Event& event);
    // The keyboard's held state (`count` entries) with the noted keys added, for this frame; the
    // latch is empty afterwards. The pointer stays valid until the next call.
    const Uint8* take(const Uint8* keyboard_state, int count);

private:
    std::bitset<SDL_NUM_SCANCODES> pressed_;
    std::array<Uint8, SDL_NUM_SCANCODES> merged_{};
};

}  // namespace vd
