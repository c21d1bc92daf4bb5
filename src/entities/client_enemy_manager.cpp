/*
 * Keeps the current map's enemies as a vector of id and enemy pairs and applies the server's
 * spawn, update and death messages to it. Ids are compared as whole JSON values by linear search,
 * so each lookup is one pass over the list. Records without a usable id are dropped silently.
 */
#include "entities/client_enemy_manager.h"

#include "common/print_line.h"
#include "entities/entity_id.h"

#include <algorithm>

namespace vd {

Enemy* ClientEnemyManager::find(const Json& enemy_id) {
    for (auto& [id, enemy] : enemies)
        if (id == enemy_id) return &enemy;
    return nullptr;
}

const Enemy* ClientEnemyManager::find(const Json& enemy_id) const {
    for (const auto& [id, enemy] : enemies)
        if (id == enemy_id) return &enemy;
    return nullptr;
}

void ClientEnemyManager::add_enemy(const Json& enemy_data) {
    const std::optional<Json> id = usable_id(enemy_data);
    if (!id) return;
    if (Enemy* existing = find(*id)) {
        print_line("[Client] Enemy " + display_or_none(&*id) + " already exists, updating instead of spawning");
        existing->sync_state(enemy_data);
        return;
    }
    // New enemies go to the back, which also makes them the last to be drawn.
    enemies.emplace_back(*id, Enemy(enemy_data));
    print_line("[Client] Spawned enemy: " + enemies.back().second.display_name() + " (ID: " + display_or_none(&*id) +
               ")");
}

void ClientEnemyManager::update_enemy(const Json& enemy_data) {
    const std::optional<Json> id = usable_id(enemy_data);
    if (!id) return;
    if (Enemy* existing = find(*id)) {
        existing->sync_state(enemy_data);
        return;
    }
    print_line("[Warning] Received update for unknown enemy " + display_or_none(&*id) + ", ignoring");
}

void ClientEnemyManager::remove_enemy(const Json& enemy_id) {
    // Only the first matching entry is removed; add_enemy never stores a second entry for the same
    // id.
    auto it = std::find_if(enemies.begin(), enemies.end(), [&](const auto& entry) { return entry.first == enemy_id; });
    if (it == enemies.end()) return;
    enemies.erase(it);
    print_line("[Client] Removed enemy: (ID: " + display_or_none(&enemy_id) + ")");
}

void ClientEnemyManager::update(double dt) {
    // Enemy::update takes milliseconds, so 0.016 s becomes 16 ms.
    const double dt_ms = dt * 1000.0;
    for (auto& [id, enemy] : enemies) enemy.update(dt_ms);
}

void ClientEnemyManager::draw(SDL_Surface* virtual_surface, int cam_x, int cam_y) {
    // Messages are applied between frames, so nothing changes the list while it is drawn; walking by
    // index keeps even that safe.
    for (std::size_t i = 0; i < enemies.size(); ++i) enemies[i].second.draw(virtual_surface, cam_x, cam_y);
}

}  // namespace vd
