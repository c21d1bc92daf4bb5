// Attacks: the attack start, the hitbox, the choice of target and the server's hitbox report.
#include "common/print_line.h"
#include "common/whole_number.h"
#include "network/game_client.h"
#include "network/world_messages.h"
#include "player/player.h"
#include "player/player_game.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vd {

namespace {

// Writes "(x, y, w, h)" from the box's ints.
std::string rect_text(const AttackRect& r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.w) + ", " +
           std::to_string(r.h) + ")";
}

// |a - b| for a client integer and a server number, written the way the server's number is.
std::string difference_text(int client_value, const Json& server_value) {
    // Integer server values are subtracted in long long and printed without decimals: client 10
    // against server 13 gives "3". Any other number goes through double, so 10 against 12.5 prints
    // format_real(2.5).
    if (server_value.is_number_integer() || server_value.is_number_unsigned()) {
        const long long diff = static_cast<long long>(client_value) - server_value.get<long long>();
        return std::to_string(diff < 0 ? -diff : diff);
    }
    return format_real(std::fabs(client_value - server_value.get<double>()));
}

// A missing or null field prints as "N/A".
std::string value_or_na(const Json& object, const char* key) {
    const Json* v = find_field(object, key);
    return v && !v->is_null() ? to_display(*v) : "N/A";
}

}  // namespace

FigureLayout Player::figure_layout() const {
    FigureLayout layout;
    // Without an image, the composite width is the sum of both paddings and the base sprite width.
    layout.composite_width = image ? image->w : left_padding + base_sprite_width + right_padding;
    layout.collision_width = collision_width;
    layout.collision_height = collision_height;
    layout.left_padding = left_padding;
    layout.base_sprite_width = base_sprite_width;
    return layout;
}

AttackRect Player::get_attack_hitbox(double attack_range) const {
    return attack_hitbox(x, y, direction, attack_range, figure_layout());
}

// Built by the same attack_hitbox call as get_attack_hitbox; only the range passed in can differ,
// and _draw_hitbox_view passes DEFAULT_ATTACK_RANGE.
AttackRect Player::get_collision_center_attack_hitbox(double attack_range) const {
    return attack_hitbox(x, y, direction, attack_range, figure_layout());
}

// Returns the id of the enemy whose box overlaps the attack hitbox and whose centre lies
// horizontally nearest the collision box's centre; vertical distance does not count. No list, an
// empty list, or a hitbox with zero width or height gives nothing.
std::optional<Json> Player::get_nearest_enemy_in_range(const std::optional<EnemyList>& enemy_manager,
                                                       double attack_range) const {
    if (!enemy_manager || enemy_manager->empty()) return std::nullopt;
    const AttackRect hitbox = get_attack_hitbox(attack_range);
    if (hitbox.w == 0 || hitbox.h == 0) return std::nullopt;
    const double centre = x + collision_width / 2;
    std::optional<Json> best;
    double best_distance = std::numeric_limits<double>::infinity();
    for (const EnemyBox& enemy : *enemy_manager) {
        if (!std::isfinite(enemy.x) || !std::isfinite(enemy.y)) continue;  // no box without a position
        if (!rects_overlap(enemy_box(enemy.x, enemy.y, enemy.width, enemy.height), hitbox)) continue;
        const double distance = std::fabs(enemy.x + enemy.width / 2 - centre);
        if (distance < best_distance) {  // equal distances: the first one stays
            best_distance = distance;
            best = enemy.id;
        }
    }
    return best;
}

// The attack animation starts in every case. A message goes to the server only for a spawned
// figure that has a game, a connection, an enemy list and a target within the equipped weapon's
// range. The position is passed through whole().
void Player::_start_attack() {
    attacking = true;
    current_state = "attack";
    current_frame = 0;
    frame_timer = 0;
    attack_idle_timer = 0.0;
    if (!game || !spawned) return;
    GameClient* client = game->connection();
    const std::optional<EnemyList> enemies = game->enemy_boxes();
    if (!client || !enemies) return;
    const std::optional<Json> target = get_nearest_enemy_in_range(enemies, equipped_weapon_range);
    if (!target) return;
    send_attack(*client, *target, std::make_pair(whole(x), whole(y)), direction);
}

// The report is stored even when it is not an object, and _draw_hitbox_view decides what to draw
// from it. The comparison prints only when attack_rect has numeric x, y, w and h and the client
// box has a size.
void Player::update_server_debug_data(const Json& debug_data) {
    server_debug_data = debug_data;
    if (!debug_data.is_object() || debug_data.empty()) return;
    const Json* rect = find_field(debug_data, "attack_rect");
    if (!rect || !rect->is_object() || rect->empty()) return;
    for (const char* key : {"x", "y", "w", "h"}) {
        const Json* v = find_field(*rect, key);
        if (!v || !v->is_number()) return;
    }
    const AttackRect client_box = get_attack_hitbox(equipped_weapon_range);
    if (client_box.w == 0 || client_box.h == 0) return;
    const Json& sx = (*rect)["x"];
    const Json& sy = (*rect)["y"];
    const Json& sw = (*rect)["w"];
    const Json& sh = (*rect)["h"];
    print_line("[HITBOX_COMPARE] Client: " + rect_text(client_box));
    print_line("[HITBOX_COMPARE] Server: (" + to_display(sx) + ", " + to_display(sy) + ", " + to_display(sw) + ", " +
               to_display(sh) + ")");
    print_line("[HITBOX_COMPARE] Differences: dx=" + difference_text(client_box.x, sx) +
               ", dy=" + difference_text(client_box.y, sy) + ", dw=" + difference_text(client_box.w, sw) +
               ", dh=" + difference_text(client_box.h, sh));
    print_line("[COORD_DEBUG] Player collision box: (" + format_real(x) + ", " + format_real(y) + ", " +
               std::to_string(collision_width) + ", " + std::to_string(collision_height) + ")");
    const Json player_pos = object_or_empty(debug_data, "player_pos");
    print_line("[COORD_DEBUG] Server player pos: (" + value_or_na(player_pos, "x") + ", " +
               value_or_na(player_pos, "y") + ")");
    print_line("[COORD_DEBUG] Direction: client=" + direction + ", server=" + value_or_na(debug_data, "player_dir"));
    print_line("[COORD_DEBUG] Client collision center: (" + format_real(x + collision_width / 2) + ", " +
               format_real(y + collision_height / 2) + ")");
}

}  // namespace vd
