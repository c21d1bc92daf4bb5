/*
 * Owns SDL's game controller subsystem and the pads opened through it, each kept with its joystick
 * instance id. Device events open or release pads. held() ORs together the state of every attached
 * pad for play. Button and axis events become play actions, yes/no answers, or synthetic key
 * presses for menus. poll_menu_event wraps SDL_PollEvent so that menus see pads as arrow, Return,
 * Escape and Tab keys, and it records whether pad or keyboard input was seen. stick_side_
 * remembers each stick axis's last push, so a held stick counts once.
 */
#include "input/pad_session.h"

#include <cstdlib>

#include <algorithm>

namespace vd {
namespace {

// The mark a key press made from pad input carries in the key's spare field.
constexpr Uint32 FROM_PAD = 0x50414421;

}  // namespace

PadSession::PadSession() {
    // started_ records whether the init succeeded, so the destructor quits the subsystem only when
    // this session started it.
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!started_) return;
    // Indices that are not game controllers are skipped inside open.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) open(i);
}

PadSession::~PadSession() {
    // Pads are closed through Closer before the subsystem is quit.
    pads_.clear();
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void PadSession::open(int device_index) {
    if (!SDL_IsGameController(device_index)) return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
    const bool known = std::any_of(pads_.begin(), pads_.end(), [id](const auto& pad) { return pad.first == id; });
    // An instance id already in pads_ is skipped, so a device-added event for a pad the
    // constructor already opened does not open it twice; a negative id means SDL has no such
    // device.
    if (id < 0 || known) return;
    std::unique_ptr<SDL_GameController, Closer> pad(SDL_GameControllerOpen(device_index));
    // A failed open leaves pads_ unchanged.
    if (pad) pads_.emplace_back(id, std::move(pad));
}

bool PadSession::take_device_event(const SDL_Event& event) {
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
        // For this event, `which` is a device index, which is what open expects.
        open(event.cdevice.which);
        return true;
    }
    if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
        const SDL_JoystickID id = event.cdevice.which;
        // For removal, `which` is the instance id; the pad and its stick memory both go.
        std::erase_if(pads_, [id](const auto& pad) { return pad.first == id; });
        std::erase_if(stick_side_, [id](const auto& side) { return side.first.first == id; });
        return true;
    }
    // A remapping needs no work here, but it is still reported as a device event, so callers do
    // not treat it as input.
    return event.type == SDL_CONTROLLERDEVICEREMAPPED;
}

bool PadSession::is_pad_event(const SDL_Event& event) {
    return event.type == SDL_CONTROLLERBUTTONDOWN || event.type == SDL_CONTROLLERBUTTONUP ||
           event.type == SDL_CONTROLLERAXISMOTION;
}

bool PadSession::any_connected() const {
    return std::any_of(pads_.begin(), pads_.end(),
                       [](const auto& pad) { return SDL_GameControllerGetAttached(pad.second.get()) == SDL_TRUE; });
}

PadSession::Held PadSession::held() const {
    Held held;
    for (const auto& [id, pad] : pads_) {
        SDL_GameController* p = pad.get();
        if (!SDL_GameControllerGetAttached(p)) continue;  // a pad pulled out holds nothing
        const int x = SDL_GameControllerGetAxis(p, SDL_CONTROLLER_AXIS_LEFTX);
        // Any attached pad can hold a direction: an x of -12000 is past -10000 and holds left,
        // while -8000 holds nothing unless the d-pad does.
        held.left |= x < -STICK_DEAD_ZONE || SDL_GameControllerGetButton(p, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        held.right |= x > STICK_DEAD_ZONE || SDL_GameControllerGetButton(p, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
        held.jump |= SDL_GameControllerGetButton(p, SDL_CONTROLLER_BUTTON_A) != 0;
        held.attack |= SDL_GameControllerGetButton(p, SDL_CONTROLLER_BUTTON_X) != 0;
    }
    return held;
}

std::optional<InputAction> PadSession::play_action(const SDL_Event& event) {
    if (event.type != SDL_CONTROLLERBUTTONDOWN) return std::nullopt;
    switch (event.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_B: return InputAction::loot;
        case SDL_CONTROLLER_BUTTON_Y: return InputAction::inventory;
        case SDL_CONTROLLER_BUTTON_BACK: return InputAction::status;
        case SDL_CONTROLLER_BUTTON_START: return InputAction::game_menu;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return InputAction::attack_nearest;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return InputAction::enter_portal;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return InputAction::talk;
        default: return std::nullopt;
    }
}

SDL_Event PadSession::key_press(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.timestamp = SDL_GetTicks();
    // The window with keyboard focus, if any, so the event names the window a typed key would.
    if (SDL_Window* focus = SDL_GetKeyboardFocus()) event.key.windowID = SDL_GetWindowID(focus);
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    // The scancode follows the current layout, so place-based code such as KeyLatch sees where the
    // key sits.
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    event.key.keysym.mod = KMOD_NONE;
    // is_from_pad tells these events apart from typed keys by this mark.
    event.key.keysym.unused = FROM_PAD;
    return event;
}

bool PadSession::is_from_pad(const SDL_Event& event) {
    return event.type == SDL_KEYDOWN && event.key.keysym.unused == FROM_PAD;
}

std::optional<SDL_Event> PadSession::menu_key(const SDL_Event& event) {
    if (event.type == SDL_CONTROLLERBUTTONDOWN) {
        switch (event.cbutton.button) {
            case SDL_CONTROLLER_BUTTON_DPAD_UP: return key_press(SDLK_UP);
            case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return key_press(SDLK_DOWN);
            case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return key_press(SDLK_LEFT);
            case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return key_press(SDLK_RIGHT);
            case SDL_CONTROLLER_BUTTON_A: return key_press(SDLK_RETURN);
            case SDL_CONTROLLER_BUTTON_B: return key_press(SDLK_ESCAPE);
            case SDL_CONTROLLER_BUTTON_Y: return key_press(SDLK_TAB);
            default: return std::nullopt;
        }
    }
    if (event.type != SDL_CONTROLLERAXISMOTION) return std::nullopt;
    const int axis = event.caxis.axis;
    if (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY) return std::nullopt;
    // The first motion of an axis creates its entry at 0.
    int& side = stick_side_[{event.caxis.which, axis}];
    const int value = event.caxis.value;
    // A push counts once; the stick has to come back near the centre before it counts again.
    if (std::abs(value) < STICK_DEAD_ZONE) side = 0;
    // Trace on one axis: 15000 is past the dead zone but short of 20000, so nothing happens. 25000
    // sets side to 1 and gives Right or Down. 30000 then gives nothing, because side is not 0.
    // Falling to 5000 resets side to 0 for the next push.
    if (std::abs(value) < STICK_MENU_PUSH || side != 0) return std::nullopt;
    side = value < 0 ? -1 : 1;
    if (axis == SDL_CONTROLLER_AXIS_LEFTX) return key_press(side < 0 ? SDLK_LEFT : SDLK_RIGHT);
    return key_press(side < 0 ? SDLK_UP : SDLK_DOWN);
}

std::optional<bool> PadSession::answer(const SDL_Event& event) {
    if (event.type != SDL_CONTROLLERBUTTONDOWN) return std::nullopt;
    if (event.cbutton.button == SDL_CONTROLLER_BUTTON_A) return true;
    if (event.cbutton.button == SDL_CONTROLLER_BUTTON_B) return false;
    return std::nullopt;
}

bool PadSession::poll_menu_event(SDL_Event& out) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // Device events are consumed here and never returned.
        if (take_device_event(event)) continue;
        if (!is_pad_event(event)) {
            // Any non-pad event is returned as it is; a key press or typed text marks the keyboard
            // as used for pad_only.
            keyboard_used_ |= event.type == SDL_KEYDOWN || event.type == SDL_TEXTINPUT;
            out = event;
            return true;
        }
        // A pad event with no menu key, such as a shoulder button or a stick still pushed, is
        // swallowed and polling goes on.
        pad_used_ = true;
        if (std::optional<SDL_Event> key = menu_key(event)) {
            out = *key;
            return true;
        }
    }
    // The queue is empty.
    return false;
}

}  // namespace vd
