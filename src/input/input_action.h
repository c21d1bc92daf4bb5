#pragma once
// The things a player does in the world, each with the keys it starts with and the pad button
// that does it. The table's order is the order the Controls screen and the overlay list them in.
#include <SDL.h>

#include <array>
#include <optional>
#include <string_view>

namespace vd {

enum class InputAction {
    run_left,
    run_right,
    jump,
    attack,
    attack_nearest,
    loot,
    inventory,
    status,
    game_menu,
    debug_view,
    chat,
    potion,
    screenshot,
    controls_overlay,
    enter_portal,
    talk,
};

struct InputActionInfo {
    InputAction action;
    std::string_view name;   // the word in the bindings file
    std::string_view label;  // what the Controls screen and the overlay show
    bool held;               // read as held state each frame rather than as a press
    std::string_view default_keys;  // the keys it starts with, as the bindings file writes them
    std::string_view pad;           // the pad buttons that do it, as shown to the player
};

inline constexpr std::array<InputActionInfo, 16> INPUT_ACTIONS{{
    {InputAction::run_left, "run_left", "Run left", true, "Left, A", "Left stick, D-pad left"},
    {InputAction::run_right, "run_right", "Run right", true, "Right, D", "Left stick, D-pad right"},
    {InputAction::jump, "jump", "Jump", true, "Space", "A"},
    {InputAction::attack, "attack", "Attack", true, "Left Ctrl", "X"},
    {InputAction::attack_nearest, "attack_nearest", "Attack nearest enemy", false, "X", "Right shoulder"},
    {InputAction::loot, "loot", "Loot", false, "Z", "B"},
    {InputAction::inventory, "inventory", "Inventory", false, "I", "Y"},
    {InputAction::status, "status", "Character status", false, "O", "Back"},
    {InputAction::game_menu, "game_menu", "Game menu", false, "Escape", "Start"},
    {InputAction::debug_view, "debug_view", "Hitbox view", false, "Ctrl+Shift+F12", ""},
    {InputAction::chat, "chat", "Chat", false, "Return", ""},
    {InputAction::potion, "potion", "Drink a potion", false, "H", ""},
    {InputAction::screenshot, "screenshot", "Screenshot", false, "F12", ""},
    {InputAction::controls_overlay, "controls_overlay", "Show controls", false, "F1", ""},
    {InputAction::enter_portal, "enter_portal", "Enter portal", false, "Up, W", "D-pad up"},
    {InputAction::talk, "talk", "Talk", false, "E", "Left shoulder"},
}};

const InputActionInfo& info_of(InputAction action);
std::optional<InputAction> action_named(std::string_view name);

}  // namespace vd
