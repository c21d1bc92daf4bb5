/*
 * Builds players from options or server records, sizes the shared composite canvas from the loaded
 * frames, and keeps speed, jump, gravity and hit points in step with the stats object. The
 * constructor reads movement stats, loads animations from the appearance fields, sizes the canvas
 * from those frames, then sets hit points. take_damage writes hit points back into stats, so
 * anything reading stats sees the new value.
 */
#include "player/player.h"

#include "common/peer_text.h"
#include "common/print_line.h"
#include "player/player_game.h"
#include "player/sprite_sheet_cache.h"

#include <algorithm>
#include <cmath>

namespace vd {

namespace {

// The appearance value for `nested_key`: from "appearance" when that object has the key (even
// when null), otherwise the flat key. Nothing when neither gives a text.
std::optional<std::string> appearance_text(const Json& record, const char* nested_key, const char* flat_key) {
    const Json appearance = object_or_empty(record, "appearance");
    if (find_field(appearance, nested_key)) return get_string(appearance, nested_key);
    return get_string(record, flat_key);
}

// A number as the stats hold it: whole values as integers, so that they read "8", not "8.0".
Json stat_value(double v) {
    // The 9e15 bound keeps the value where a double is exact and a long long fits: 8.0 becomes 8,
    // 7.5 stays 7.5, and infinities and NaN stay doubles.
    if (std::isfinite(v) && std::floor(v) == v && std::fabs(v) < 9e15) return static_cast<long long>(v);
    return v;
}

}  // namespace

const Player::OffsetTable Player::WEAPON_OFFSETS = {
    {"sword_01",
     {
         {"idle", {{"right", {-120, 115}}, {"left", {-120, 115}}}},
         {"halfslash", {{"right", {10, 75}}, {"left", {-10, 75}}}},
     }},
};

PlayerKeys PlayerKeys::from_keyboard(const Uint8* state) {
    PlayerKeys keys;
    if (!state) return keys;
    keys.left = state[SDL_SCANCODE_LEFT] || state[SDL_SCANCODE_A];
    keys.right = state[SDL_SCANCODE_RIGHT] || state[SDL_SCANCODE_D];
    keys.jump = state[SDL_SCANCODE_SPACE];
    keys.attack = state[SDL_SCANCODE_LCTRL];
    return keys;
}

Player::Player(PlayerOptions options)
    : id(std::move(options.char_id)),
      name(std::move(options.name)),
      gender(std::move(options.gender)),
      hair_style(std::move(options.hair_style)),
      hair_color(std::move(options.hair_color)),
      clothing_style(std::move(options.clothing_style)),
      x(options.x.value_or(0.0)),
      y(options.y.value_or(0.0)),
      spawned(options.spawned) {
    // A stats value that is not an object is ignored and the empty default kept, so every
    // number_or lookup falls back to its default.
    if (options.stats && options.stats->is_object()) stats = std::move(*options.stats);
    target_x = x;
    target_y = y;
    update_movement_stats();
    animations = load_player_animations(*this);
    _size_composite();
    update_movement_stats();
    calculate_max_hp();
}

Player Player::from_dict(const Json& record) {
    PlayerOptions o;
    o.gender = appearance_text(record, "gender", "gender").value_or("Male");
    o.hair_style = appearance_text(record, "hair", "hair_style").value_or("Medium 01 - Page");
    o.hair_color = appearance_text(record, "hair_color", "hair_color");
    o.name = string_or(record, "name", "");
    o.clothing_style = string_or(record, "clothing_style", "Clothing1");
    o.x = number_or(record, "x", 0.0);
    o.y = number_or(record, "y", 0.0);
    o.stats = object_or_empty(record, "stats");
    // Only a present id is copied; a missing one leaves id null.
    if (const Json* id = find_field(record, "id")) o.char_id = *id;
    o.spawned = bool_or(record, "spawned", false);
    return Player(std::move(o));
}

void Player::_size_composite() {
    // The character frame: the first walk frame of the body.
    base_sprite_width = 192;
    base_sprite_height = 192;
    auto walk = animations.states.find("walk");
    if (walk != animations.states.end()) {
        auto body = walk->second.find("body");
        // Any level may be empty (a grid cut with zero rows or columns), so each is checked before
        // front() is used.
        if (body != walk->second.end() && !body->second.empty() && !body->second.front().empty() &&
            body->second.front().front()) {
            base_sprite_width = body->second.front().front().width();
            base_sprite_height = body->second.front().front().height();
        }
    }
    // The largest weapon frame decides the room right of the character and the height.
    int weapon_w = 0;
    int weapon_h = 0;
    for (const auto& [weapon, anims] : animations.weapons) {
        for (const auto& [anim, grid] : anims) {
            for (const FrameRow& row : grid) {
                for (const Frame& frame : row) {
                    if (!frame) continue;
                    weapon_w = std::max(weapon_w, frame.width());
                    weapon_h = std::max(weapon_h, frame.height());
                }
            }
        }
    }
    left_padding = 100;
    // Example: a 240-pixel-wide weapon frame with a 192-pixel body gives 240 - 96 = 144; any
    // weapon frame up to 196 wide keeps the 100 minimum.
    right_padding = weapon_w > 0 ? std::max(100, weapon_w - base_sprite_width / 2) : 100;
    const int width = left_padding + base_sprite_width + right_padding;
    const int height = std::max(base_sprite_height, weapon_h);
    // The canvas comes from the sheet cache, so figures with the same composite size share one
    // surface.
    image = SpriteSheetCache::instance().canvas(width, height);
}

void Player::set_game(PlayerGame* game_loop) {
    game = game_loop;
    update_movement_stats();
}

void Player::update_movement_stats() {
    speed = number_or(stats, "SPD", 1.0);
    // Negated so a positive JMP stat gives an upward, negative-y starting velocity.
    jump_strength = -number_or(stats, "JMP", 8.0);
    gravity = number_or(stats, "GRAVITY", 0.6);
}

void Player::calculate_max_hp() {
    max_hp = number_or(stats, "HP", 50.0);
    current_hp = max_hp;
}

void Player::take_damage(double amount) {
    if (std::isnan(amount)) return;
    // Clamped at zero: 30 hit points taking 45 ends at 0 and calls die().
    current_hp = std::max(current_hp - amount, 0.0);
    if (!stats.is_object()) stats = Json::object();
    stats["HP"] = stat_value(current_hp);
    if (current_hp == 0.0) die();
}

void Player::die() { print_line(printable(name) + " died."); }

std::optional<Json> Player::get_nearby_loot_target(double /*max_distance*/) const { return std::nullopt; }

}  // namespace vd
