// The movement step of the local player: keys, jumping, attacks, tile collision and gravity.
#include "common/print_line.h"
#include "player/map_collision.h"
#include "player/player.h"
#include "player/player_game.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vd {

bool Player::_collides(double px, double py, double /*dx*/, double /*dy*/) const {
    const MapCollision* map = game ? game->collision_map() : nullptr;
    if (!map) return false;
    const double right = px + collision_width - 1;
    const double bottom = py + collision_height - 1;
    // The four corners of the box; a solid tile between them is not seen.
    return map->solid_at(px, py) || map->solid_at(right, py) || map->solid_at(px, bottom) ||
           map->solid_at(right, bottom);
}

void Player::handle_input(const Uint8* keyboard_state) { handle_input(PlayerKeys::from_keyboard(keyboard_state)); }

void Player::handle_input(const PlayerKeys& keys) {
    // 1. Direction keys, ignored during an attack; left wins over right.
    dx = 0.0;
    if (!attacking) {
        if (keys.left) {
            dx = -speed;
            direction = "left";
        } else if (keys.right) {
            dx = speed;
            direction = "right";
        }
    }
    // 2. Jump, also during an attack.
    if (keys.jump && on_ground) {
        dy = jump_strength;
        on_ground = false;
    }
    // 3. Attack.
    if (keys.attack && !attacking) _start_attack();
    // 4. Moving or being in the air ends the combat stance.
    if (dx != 0.0 || !on_ground) attack_idle_timer = 0.0;
    // 5. Horizontal move; against a wall x stays and dx keeps its value.
    const double new_x = x + dx;
    if (!_collides(new_x, y, dx, 0.0)) x = new_x;
    // 6. Gravity, capped.
    if (!on_ground) dy = std::min(dy + gravity, MAX_FALL_SPEED);
    // 7-11.
    _move_vertically();
    _catch_fall_out();
    _choose_state();
    _count_down_stance();
    update_animation();
}

void Player::_move_vertically() {
    const MapCollision* map = game ? game->collision_map() : nullptr;
    const double new_y = y + dy;
    if (dy > 0) {
        // Lands on the first solid tile under its own columns that the point below its feet reaches.
        const std::optional<double> rest =
            map ? map->ground_rule().landing_y(x, y, new_y, collision_width, collision_height) : std::nullopt;
        if (rest) {
            on_ground = true;
            dy = 0.0;
            y = *rest;
        } else {
            y = new_y;
            on_ground = false;
        }
    } else if (dy < 0) {
        // The rise ends when the head meets a solid tile over its own columns; y still takes the step.
        if (map && map->ground_rule().head_blocked(x, new_y, collision_width)) dy = 0.0;
        y = new_y;
    } else if (on_ground && map && !map->ground_rule().stands(x, y, collision_width, collision_height)) {
        // Walked past the edge of its ground: gravity takes it from the next frame on.
        on_ground = false;
    }
}

void Player::_catch_fall_out() {
    const MapCollision* map = game ? game->collision_map() : nullptr;
    if (!map) return;
    if (y > map->pixel_height() + FALL_OUT_MARGIN) {
        print_line("[DEBUG] Player fell off map \u2014 respawning at safe height");
        y = PUT_BACK_Y;
        x = std::max(PUT_BACK_MIN_X, std::min(x, static_cast<double>(map->pixel_width() - collision_width)));
        dy = 0.0;
        on_ground = false;
    }
}

void Player::_choose_state() {
    if (attacking || attack_idle_timer > 0) return;
    if (!on_ground) {
        current_state = "jump";
    } else if (dx != 0.0) {
        current_state = "walk";
    } else {
        current_state = "idle";
    }
}

void Player::_count_down_stance() {
    if (attack_idle_timer <= 0) return;
    const double frame_ms = game ? game->last_frame_ms() : 0.0;
    attack_idle_timer -= frame_ms / 1000.0;
    if (attack_idle_timer <= 0) {
        attack_idle_timer = 0.0;
        if (!attacking && on_ground) current_state = "idle";
    }
}

}  // namespace vd
