// The game loop's side of the controls: pads in play and over the in-game windows, screenshots.
#include "common/print_line.h"
#include "core/user_paths.h"
#include "gfx/screenshot.h"
#include "gfx/window.h"
#include "ingame/countdown_popup.h"
#include "ingame/game_menu.h"
#include "ingame/inventory_pad_cursor.h"
#include "ingame/inventory_window.h"
#include "input/play_controls.h"
#include "world/game_loop.h"

namespace vd {

namespace {

bool is_button(const SDL_Event& event, SDL_GameControllerButton button) {
    return event.type == SDL_CONTROLLERBUTTONDOWN && event.cbutton.button == button;
}

}  // namespace

bool GameLoop::_take_pad_event(SDL_Event& event, Window& window) {
    PadSession& pads = controls->pads;
    if (pads.take_device_event(event)) return false;
    if (!PadSession::is_pad_event(event)) return true;
    const bool window_over_world =
        inventory_window->is_open || (show_menu && game_menu) || (exiting_to_menu && countdown_popup);
    // In play a pad button is an action (held buttons are read with the keyboard each frame).
    if (!window_over_world) return PadSession::play_action(event).has_value();
    // Y opens and closes the inventory over anything, as the inventory key does.
    if (PadSession::play_action(event) == InputAction::inventory) return true;
    if (inventory_window->is_open) {
        if (is_button(event, SDL_CONTROLLER_BUTTON_A)) {
            pad_cursor->press_primary(*inventory_window, window.get());
            return false;
        }
        if (is_button(event, SDL_CONTROLLER_BUTTON_X)) {
            pad_cursor->press_secondary(*inventory_window, window.get());
            return false;
        }
    }
    // The windows over the world read keys: the d-pad and stick are arrows, A Return, B Escape.
    std::optional<SDL_Event> key = pads.menu_key(event);
    if (!key) return false;
    if (inventory_window->is_open) {
        using Move = InventoryPadCursor::Move;
        std::optional<Move> move;
        switch (key->key.keysym.sym) {
            case SDLK_UP: move = Move::up; break;
            case SDLK_DOWN: move = Move::down; break;
            case SDLK_LEFT: move = Move::left; break;
            case SDLK_RIGHT: move = Move::right; break;
            default: break;
        }
        if (move) {
            pad_cursor->move(*move, *inventory_window, window.get());
            return false;
        }
    }
    event = *key;
    return true;
}

void GameLoop::_take_screenshot(Window& window) {
    const std::optional<std::string> path = save_screenshot(window.surface(), screenshot_folder());
    if (!path) {
        notice.show("Screenshot failed");
        return;
    }
    print_line("[Screenshot] Saved " + *path);
    notice.show("Screenshot saved", SCREENSHOT_NOTICE);
}

}  // namespace vd
