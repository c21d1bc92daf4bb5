#pragma once
// The enemies of the current map, keyed by the server's enemy id, in the order of first spawn.
#include "common/json_util.h"
#include "entities/enemy.h"

#include <SDL.h>

#include <utility>
#include <vector>

namespace vd {

class ClientEnemyManager {
public:
    // Id (as received) -> enemy, in insertion order. Read directly by attack targeting and the
    // dispatcher; changed only through the operations below.
    std::vector<std::pair<Json, Enemy>> enemies;

    // A full record ("enemy_spawn", or the start-of-game list). A known id is updated instead.
    void add_enemy(const Json& enemy_data);
    // A partial record (one element of "enemy_update"). Never creates an enemy.
    void update_enemy(const Json& enemy_data);
    // "enemy_death": removes the enemy when present.
    void remove_enemy(const Json& enemy_id);

    // dt in seconds (the frame's elapsed time); each enemy gets it in milliseconds.
    void update(double dt);
    // In insertion order: later spawns cover earlier ones.
    void draw(SDL_Surface* virtual_surface, int cam_x, int cam_y);

    Enemy* find(const Json& enemy_id);
    const Enemy* find(const Json& enemy_id) const;
    std::size_t size() const { return enemies.size(); }
};

}  // namespace vd
