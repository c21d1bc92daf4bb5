#pragma once
// The gamepads of one screen or one stay in the world: SDL's game controller layer, so common pads
// need no setup and SDL_GAMECONTROLLERCONFIG adds others. A pad plugged in at any time is opened;
// one pulled out is let go, and then holds nothing.
//
// Menus take pads as the keys they already know: the d-pad and the left stick are the arrow
// keys, A is Return, B is Escape and Y is Tab.
#include "input/input_action.h"

#include <SDL.h>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vd {

class PadSession {
public:
    // Stick positions within this distance of the centre count as centred.
    static constexpr int STICK_DEAD_ZONE = 10000;
    // A stick pushed past this counts as one arrow key press in menus.
    static constexpr int STICK_MENU_PUSH = 20000;

    struct Held {
        bool left = false;
        bool right = false;
        bool jump = false;
        bool attack = false;
    };

    // Starts SDL's game controller layer (for as long as the session lives) and opens every pad
    // already connected.
    PadSession();
    ~PadSession();
    PadSession(const PadSession&) = delete;
    PadSession& operator=(const PadSession&) = delete;

    // Opens a pad just connected or lets go of one removed; true when the event was one of these.
    bool take_device_event(const SDL_Event& event);
    static bool is_pad_event(const SDL_Event& event);
    bool any_connected() const;

    // What the connected pads hold now: left stick or d-pad to run, A to jump, X to attack.
    Held held() const;
    // The press action of a pad button in play (B loot, Y inventory, Back status, Start the game
    // menu, the right shoulder the attack on the nearest enemy), or nothing.
    static std::optional<InputAction> play_action(const SDL_Event& event);
    // The key press a menu reads for a pad event, or nothing (a stick counts once per push).
    std::optional<SDL_Event> menu_key(const SDL_Event& event);
    // A yes-or-no question's answer from a pad: A is yes, B is no; nothing for other input.
    static std::optional<bool> answer(const SDL_Event& event);
    // SDL_PollEvent for menus: pads come and go on the way, and their input arrives as key presses.
    bool poll_menu_event(SDL_Event& out);

    // Pad input came in through poll_menu_event and no key press or typed text did.
    bool pad_only() const { return pad_used_ && !keyboard_used_; }

    // A key press as if typed, for the key a screen already handles; marked as coming from a pad.
    static SDL_Event key_press(SDL_Keycode key);
    static bool is_from_pad(const SDL_Event& event);

private:
    struct Closer {
        void operator()(SDL_GameController* pad) const noexcept { SDL_GameControllerClose(pad); }
    };
    void open(int device_index);

    bool started_ = false;
    bool pad_used_ = false;
    bool keyboard_used_ = false;
    std::vector<std::pair<SDL_JoystickID, std::unique_ptr<SDL_GameController, Closer>>> pads_;
    // The side (-1, 0, 1) each stick axis of each pad was last pushed to, for menus.
    std::map<std::pair<SDL_JoystickID, int>, int> stick_side_;
};

}  // namespace vd
