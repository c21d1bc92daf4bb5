/*
 * Manages one map's enemies through spawn places. plan_spawns lays out places on the geometry's
 * surfaces. respawn_due creates an enemy for each empty place whose time has come. remove_enemy
 * erases the enemy and gives its place a new respawn time. Places keep EnemyKind pointers into the
 * catalogue passed to plan_spawns.
 */
#include "server/world/map_instance.h"

#include <algorithm>

namespace vd {

void MapInstance::plan_spawns(const MapSpawns& rules, const EnemyCatalogue& catalogue, std::mt19937& rng) {
    places_.clear();
    auto add_places = [&](const EnemyKind& kind, const Surface& s, double x, int count) {
        const double min_x = s.left;
        // Keeps the enemy's box on the surface. On a surface narrower than the enemy, max_x
        // becomes left.
        const double max_x = std::max(s.left, s.right - ServerEnemy::SIZE);
        for (int i = 0; i < count; ++i) {
            // Spreads several enemies 64 px apart around x. With count 3 the offsets are -64, 0
            // and 64, each clamped to the surface.
            const double offset = (i - (count - 1) / 2.0) * 64.0;
            places_.push_back({&kind, std::clamp(x + offset, min_x, max_x), s.enemy_feet, min_x, max_x, std::nullopt, 0});
        }
    };
    if (rules.use_map_spawns) {
        for (const EnemySpawnPoint& p : geometry_.enemy_spawns()) {
            const EnemyKind* kind = catalogue.find(p.kind);
            const Surface* s = geometry_.surface_below(p.x, p.y);
            // When no surface lies below the point, the lowest or widest surface from ground_at is
            // used instead. Points whose kind is not in the catalogue are skipped.
            if (!s) s = geometry_.ground_at(p.x);
            if (kind && s) add_places(*kind, *s, p.x, p.count);
        }
    }
    for (const SpawnRule& rule : rules.spawns) {
        const EnemyKind* kind = catalogue.find(rule.kind);
        if (!kind || geometry_.surfaces().empty()) continue;
        if (rule.x) {
            if (const Surface* s = geometry_.ground_at(*rule.x)) add_places(*kind, *s, *rule.x, rule.count);
            continue;
        }
        // Surfaces were checked to be non-empty above, so the range 0..size-1 is valid.
        std::uniform_int_distribution<std::size_t> pick(0, geometry_.surfaces().size() - 1);
        for (int i = 0; i < rule.count; ++i) {
            const Surface& s = geometry_.surfaces()[pick(rng)];
            std::uniform_real_distribution<double> where(s.left, std::max(s.left, s.right - ServerEnemy::SIZE));
            add_places(*kind, s, where(rng), 1);
        }
    }
}

std::vector<ServerEnemy*> MapInstance::respawn_due(double now, long long& next_id) {
    std::vector<ServerEnemy*> spawned;
    for (SpawnPlace& place : places_) {
        // A place with a living enemy, or a respawn time still ahead, is skipped. New places start
        // at respawn_at 0, so they spawn on the first call with now at 0 or more.
        if (place.enemy_id || place.respawn_at > now) continue;
        const long long id = next_id++;
        auto [it, ok] = enemies_.try_emplace(id, id, *place.kind, map_id_, place.x, place.feet, place.min_x, place.max_x);
        place.enemy_id = id;
        spawned.push_back(&it->second);
    }
    return spawned;
}

void MapInstance::remove_enemy(long long enemy_id, double now, double respawn_delay) {
    enemies_.erase(enemy_id);
    for (SpawnPlace& place : places_) {
        if (place.enemy_id == enemy_id) {
            place.enemy_id.reset();
            place.respawn_at = now + respawn_delay;
        }
    }
}

ServerEnemy* MapInstance::find_enemy(long long enemy_id) {
    auto it = enemies_.find(enemy_id);
    return it == enemies_.end() ? nullptr : &it->second;
}

Json MapInstance::enemies_json() const {
    Json list = Json::array();
    for (const auto& [id, enemy] : enemies_)
        if (enemy.alive()) list.push_back(enemy.full_record());
    return list;
}

}  // namespace vd
