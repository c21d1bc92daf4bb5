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

    // dt is not used: the glide is a fixed fraction per frame.
    void update(double dt);
    void draw(SDL_Surface* surface, int cam_x, int cam_y);

    Player* find(const Json& char_id);
    // The ids shown, in insertion order, as a JSON array (for log lines).
    Json ids() const;

    Json my_char_id;
    // Character id -> figure, in insertion order.
    std::vector<std::pair<Json, Player>> other_players;

private:
    void _add_or_update(const Json& player_data);
};

}  // namespace vd
