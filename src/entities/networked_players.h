#pragma once
// The other players on the map, each shown by a Player figure that glides to its reported position.
#include "common/json_util.h"
#include "player/player.h"

#include <SDL.h>

#include <utility>
#include <vector>

namespace vd {

class NetworkedPlayers {
public:
    static constexpr double LERP_FACTOR = 0.25;

    explicit NetworkedPlayers(Json my_char_id);

    // "map_snapshot": replaces every figure by the records' players.
    void handle_snapshot(const Json& players_data);
    // "player_spawn" and "player_update" are one operation: a known id moves, a new id is created.
    void handle_spawn(const Json& player_data);
    void handle_update(const Json& player_data);
    // "player_despawn".
    void handle_despawn(const Json& char_id);
    // "player_swing" (the "swings" addition): the figure swings towards the side given; false when the
    // data is malformed (an unknown id is no fault: the figure may have just left).
    bool handle_swing(const Json& data);

    // After a swing a figure stands ready this long, unless it moves on.
    static constexpr double SWING_STANCE_SECONDS = 1.5;

    // The glide is a fixed fraction per frame; dt (seconds) counts down a stance after a swing.
    void update(double dt);
    void draw(SDL_Surface* surface, int cam_x, int cam_y);

    Player* find(const Json& char_id);
    const Player* find(const Json& char_id) const;
    // The ids shown, in insertion order, as a JSON array (for log lines).
    Json ids() const;

    Json my_char_id;
    // Character id -> figure, in insertion order.
    std::vector<std::pair<Json, Player>> other_players;

private:
    void _add_or_update(const Json& player_data);
    static void _end_stance(Player& figure, double dt);
};

}  // namespace vd
