/*
 * Names the game's sound effects as string_view constants and gathers them in ALL. The shown sound
 * code passes these names to the audio manager's play_sound, turning each into a std::string at
 * the call. ALL holds each constant once, in declaration order, so code that must reach every
 * effect can walk it.
 */
#pragma once
// The game's sound effects, each a WAV file sounds/effects/<name>.wav of the asset pack.
#include <array>
#include <string_view>

namespace vd::sfx {

inline constexpr std::string_view SWING = "swing";
inline constexpr std::string_view HIT_ENEMY = "hit_enemy";
inline constexpr std::string_view PLAYER_HURT = "player_hurt";
inline constexpr std::string_view ENEMY_DEATH = "enemy_death";
inline constexpr std::string_view DEATH_SLIME = "death_slime";
inline constexpr std::string_view DEATH_GOBLIN = "death_goblin";
inline constexpr std::string_view DEATH_SKELETON = "death_skeleton";
inline constexpr std::string_view DEATH_WOLF = "death_wolf";
inline constexpr std::string_view DEATH_BOSS = "death_boss";
inline constexpr std::string_view LOOT = "loot";
inline constexpr std::string_view GOLD = "gold";
inline constexpr std::string_view POTION = "potion";
inline constexpr std::string_view LEVEL_UP = "level_up";
inline constexpr std::string_view FALL = "fall";
inline constexpr std::string_view RETURN = "return";
inline constexpr std::string_view PORTAL = "portal";
inline constexpr std::string_view WHISPER = "whisper";
inline constexpr std::string_view UI_MOVE = "ui_move";
inline constexpr std::string_view UI_CONFIRM = "ui_confirm";
inline constexpr std::string_view UI_ERROR = "ui_error";

// A count above the names listed leaves empty entries at the end, and one below fails to compile,
// so a new effect needs its constant appended here and the count raised.
inline constexpr std::array<std::string_view, 20> ALL = {
    SWING, HIT_ENEMY, PLAYER_HURT, ENEMY_DEATH, DEATH_SLIME, DEATH_GOBLIN, DEATH_SKELETON,
    DEATH_WOLF, DEATH_BOSS, LOOT, GOLD, POTION, LEVEL_UP, FALL, RETURN, PORTAL, WHISPER, UI_MOVE,
    UI_CONFIRM, UI_ERROR};

}  // namespace vd::sfx
