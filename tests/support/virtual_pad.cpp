#include "virtual_pad.h"

namespace vd::test {

VirtualPad::VirtualPad() {
    // The dummy video driver gives no window the keyboard focus, and SDL drops pad input of an
    // application in the background unless told otherwise.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!started_) return;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Valdrenn test pad";
    device_index_ = SDL_JoystickAttachVirtualEx(&desc);
    if (device_index_ < 0) return;
    // The joystick handle sets the virtual pad's state; the game sees it as a game controller.
    joystick_ = SDL_JoystickOpen(device_index_);
    SDL_PumpEvents();
}

VirtualPad::~VirtualPad() {
    remove();
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void VirtualPad::press(SDL_GameControllerButton button) {
    if (joystick_) SDL_JoystickSetVirtualButton(joystick_, button, SDL_PRESSED);
    SDL_PumpEvents();
}

void VirtualPad::release(SDL_GameControllerButton button) {
    if (joystick_) SDL_JoystickSetVirtualButton(joystick_, button, SDL_RELEASED);
    SDL_PumpEvents();
}

void VirtualPad::tap(SDL_GameControllerButton button) {
    press(button);
    release(button);
}

void VirtualPad::axis(SDL_GameControllerAxis which, Sint16 value) {
    if (joystick_) SDL_JoystickSetVirtualAxis(joystick_, which, value);
    SDL_PumpEvents();
}

void VirtualPad::remove() {
    if (!joystick_) return;
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    // The device index of a virtual joystick is looked up again: others may have come and gone.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickIsVirtual(i) && SDL_JoystickNameForIndex(i) &&
            SDL_strcmp(SDL_JoystickNameForIndex(i), "Valdrenn test pad") == 0) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
    }
    SDL_PumpEvents();
}

}  // namespace vd::test
