#pragma once
// One map of the world: its geometry, its enemies with their spawn places, and who is on it.
#include "server/net/session.h"
#include "server/world/enemy_catalogue.h"
#include "server/world/enemy_updates.h"
#include "server/world/interest_grid.h"
#include "server/world/map_geometry.h"
#include "server/world/server_enemy.h"

#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace vd {

// Where one enemy lives; a killed enemy comes back at its place after a delay.
struct SpawnPlace {
    const EnemyKind* kind = nullptr;
    double x = 0;
    double feet = 0;
    double min_x = 0;
    double max_x = 0;
    std::optional<long long> enemy_id;  // the living enemy of this place
    double respawn_at = 0;
};

class MapInstance {
public:
    MapInstance(long long map_id, MapGeometry geometry)
        : map_id_(map_id), geometry_(std::move(geometry)), interest_(geometry_.pixel_width(), geometry_.pixel_height()) {}

    long long map_id() const { return map_id_; }
    const MapGeometry& geometry() const { return geometry_; }

    // Lays out the spawn places from the catalogue's rules and the map's own spawn points.
    void plan_spawns(const MapSpawns& rules, const EnemyCatalogue& catalogue, std::mt19937& rng);
    // Brings every empty place whose time has come back to life, numbering the new enemies from
    // `next_id` on (the world's counter, so that ids never repeat within a run); returns them.
    std::vector<ServerEnemy*> respawn_due(double now, long long& next_id);
    // Removes a killed enemy and schedules its place.
    void remove_enemy(long long enemy_id, double now, double respawn_delay);

    ServerEnemy* find_enemy(long long enemy_id);
    std::map<long long, ServerEnemy>& enemies() { return enemies_; }
    Json enemies_json() const;

    std::set<long long>& players() { return players_; }
    // Who of the players sees whom.
    InterestGrid& interest() { return interest_; }
    // The enemies' updates, each player's cut to its area.
    EnemyUpdates& enemy_updates() { return enemy_updates_; }
    const std::vector<SpawnPlace>& spawn_places() const { return places_; }

private:
    long long map_id_;
    MapGeometry geometry_;
    std::map<long long, ServerEnemy> enemies_;
    std::vector<SpawnPlace> places_;
    std::set<long long> players_;  // character ids
    InterestGrid interest_;
    EnemyUpdates enemy_updates_{interest_};
};

}  // namespace vd
