/*
 * Keeps the other players' figures in an insertion-ordered list keyed by the server's character
 * id; the local character's id is never added. Snapshot, spawn and update records all pass through
 * _add_or_update. That routine moves a known figure's target, or creates a figure once a record
 * carries both coordinates. Despawn removes a figure by id. Each update call glides every figure a
 * fixed fraction towards its target, advances its animation and counts down the stance after a
 * swing. draw paints the figures in list order with the camera offset negated.
 */
#include "entities/networked_players.h"

#include "common/print_line.h"
#include "entities/entity_id.h"

#include <algorithm>
#include <cmath>

namespace vd {

NetworkedPlayers::NetworkedPlayers(Json my_char_id) : my_char_id(std::move(my_char_id)) {}

// Linear search with exact JSON equality, so 5 and "5" are different ids. Any later insertion or
// removal in the vector invalidates the returned pointer.
Player* NetworkedPlayers::find(const Json& char_id) {
    for (auto& [id, player] : other_players)
        if (id == char_id) return &player;
    return nullptr;
}

const Player* NetworkedPlayers::find(const Json& char_id) const {
    for (const auto& [id, player] : other_players)
        if (id == char_id) return &player;
    return nullptr;
}

bool NetworkedPlayers::handle_swing(const Json& data) {
    const Json* id = find_field(data, "id");
    const std::optional<std::string> direction = get_string(data, "direction");
    // A swing is well-formed only with a number or string id and a direction of exactly "left" or
    // "right".
    if (!id || !(id->is_number() || id->is_string()) || !direction || (*direction != "left" && *direction != "right"))
        return false;
    Player* figure = find(*id);
    // Unknown id: there is nothing to animate, but the message itself was well-formed.
    if (!figure) return true;
    figure->direction = *direction;
    figure->attacking = true;
    figure->current_state = "attack";
    figure->current_frame = 0;
    figure->frame_timer = 0;
    // Restarts the swing from its first frame with every timer cleared.
    figure->attack_idle_timer = 0.0;
    return true;
}

Json NetworkedPlayers::ids() const {
    Json out = Json::array();
    for (const auto& entry : other_players) out.push_back(entry.first);
    return out;
}

void NetworkedPlayers::_add_or_update(const Json& player_data) {
    // Non-objects and empty objects are ignored before anything is logged.
    if (!player_data.is_object() || player_data.empty()) return;
    const Json* raw_id = find_field(player_data, "id");
    // dump uses the replace error handler, so invalid UTF-8 in a record cannot throw while
    // logging.
    print_line("[DEBUG-NET] Received update network player, char_id " + display_or_none(raw_id) + ": " +
               printable(player_data.dump(-1, ' ', false, Json::error_handler_t::replace)));
    // Any number or text names a player, 0 and "" included; only the local character is left out.
    if (!raw_id || !(raw_id->is_number() || raw_id->is_string())) return;
    const std::optional<Json> id = *raw_id;
    // Records of the local character are dropped, matched by exact JSON equality.
    if (*id == my_char_id) return;
    const std::optional<double> x = get_number(player_data, "x");
    const std::optional<double> y = get_number(player_data, "y");
    // A known figure only gets new targets; its shown position stays, and the glide in update
    // carries it there.
    if (Player* existing = find(*id)) {
        // A missing coordinate keeps its previous target.
        if (x) existing->target_x = *x;
        if (y) existing->target_y = *y;
        return;
    }
    if (!x || !y) {
        // There is no place to show a new figure without a position; a later record may bring one.
        print_line("[Warning] Player record without a position, not shown: " + display_or_none(&*id));
        return;
    }
    // A new figure starts at its target, so it appears in place instead of gliding in from the
    // origin.
    Player player = Player::from_dict(player_data);
    player.x = *x;
    player.y = *y;
    player.target_x = *x;
    player.target_y = *y;
    // The name is copied out before the player is moved into the list.
    const std::string name = printable(player.name);
    other_players.emplace_back(*id, std::move(player));
    print_line("[Network] Created sprite for new player " + printable(name) + " (ID: " + display_or_none(&*id) + ")");
}

void NetworkedPlayers::handle_snapshot(const Json& players_data) {
    const std::size_t count = players_data.is_array() ? players_data.size() : 0;
    print_line("[Network] Handling player snapshot with " + std::to_string(count) + " players.");
    // Cleared even when the payload is not an array, so a malformed snapshot leaves no figures.
    other_players.clear();
    if (!players_data.is_array()) return;
    // If an id repeats within one snapshot, the later record only updates the first figure's
    // targets.
    for (const Json& record : players_data) _add_or_update(record);
}

void NetworkedPlayers::handle_spawn(const Json& player_data) { _add_or_update(player_data); }

void NetworkedPlayers::handle_update(const Json& player_data) { _add_or_update(player_data); }

// Removes only the first figure with the id; an unknown id does nothing and prints nothing.
void NetworkedPlayers::handle_despawn(const Json& char_id) {
    auto it = std::find_if(other_players.begin(), other_players.end(),
                           [&](const auto& entry) { return entry.first == char_id; });
    if (it == other_players.end()) return;
    other_players.erase(it);
    print_line("[Network] Removed sprite for player (ID: " + display_or_none(&char_id) + ")");
}

void NetworkedPlayers::update(double dt) {
    for (auto& [id, player] : other_players) {
        // Each call closes 25% of the remaining gap. A figure at x 0 with target 100 moves to 25,
        // then 43.75. The step depends on how often update is called, not on dt.
        player.x += (player.target_x - player.x) * LERP_FACTOR;
        player.y += (player.target_y - player.y) * LERP_FACTOR;
        player.update_animation();
        _end_stance(player, dt);
    }
}

void NetworkedPlayers::_end_stance(Player& figure, double dt) {
    if (figure.attacking || figure.current_state != "attack_idle") return;
    // The swing's last frame started the stance; it ends after a while, or at once when the figure moves.
    if (figure.attack_idle_timer > SWING_STANCE_SECONDS) figure.attack_idle_timer = SWING_STANCE_SECONDS;
    // A non-finite, zero or negative dt counts as no time passing.
    figure.attack_idle_timer -= std::isfinite(dt) && dt > 0 ? dt : 0.0;
    // A figure counts as moving when its target is more than one pixel from its shown position on
    // either axis.
    const bool moving = std::fabs(figure.target_x - figure.x) > 1.0 || std::fabs(figure.target_y - figure.y) > 1.0;
    if (figure.attack_idle_timer <= 0 || moving) {
        figure.attack_idle_timer = 0.0;
        figure.current_state = "idle";
        figure.current_frame = 0;
        figure.frame_timer = 0;
    }
}

void NetworkedPlayers::draw(SDL_Surface* surface, int cam_x, int cam_y) {
    // The camera offset is passed to Player::draw negated.
    for (std::size_t i = 0; i < other_players.size(); ++i) other_players[i].second.draw(surface, -cam_x, -cam_y);
}

}  // namespace vd
