#pragma once
// A gamepad made by SDL itself (a virtual joystick with the game controller's buttons and axes),
// so tests drive the real pad paths without hardware. Attached while alive; removing it is the
// same as pulling a pad out.
#include <SDL.h>

namespace vd::test {

class VirtualPad {
public:
    VirtualPad();
    ~VirtualPad();
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    bool attached() const { return joystick_ != nullptr; }
    void press(SDL_GameControllerButton button);
    void release(SDL_GameControllerButton button);
    // Press then release, each seen by SDL's event pump.
    void tap(SDL_GameControllerButton button);
    void axis(SDL_GameControllerAxis axis, Sint16 value);
    // Pulls the pad out (the destructor does nothing more).
    void remove();

private:
    int device_index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
    bool started_ = false;
};

}  // namespace vd::test
