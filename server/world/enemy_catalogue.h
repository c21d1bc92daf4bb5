#pragma once
// Enemy kinds (health, damage, speed, animations, loot) and where each map spawns them.
#include "common/json_util.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vd {

struct LootEntry {
    std::string item_id;
    double chance = 1.0;  // 0 to 1
    int min = 1;
    int max = 1;
};

struct EnemyKind {
    std::string kind;
    std::string name;
    double health = 30;
    double damage = 5;
    double speed = 60;            // pixels per second
    double aggro_range = 300;     // pixels, horizontally between centres
    double attack_cooldown = 1.5; // seconds between two hits on a player
    double sprite_scale = 1.0;
    bool is_boss = false;
    Json actions = Json::object();  // animation name -> {sprite_path, frame_count, frame_duration}
    std::vector<LootEntry> loot;
    // What a kill gives the killer: experience, and gold between the two bounds.
    long long xp = 0;
    long long gold_min = 0;
    long long gold_max = 0;
};

struct SpawnRule {
    std::string kind;
    std::optional<double> x;  // near this x; anywhere on the map when absent
    int count = 1;
};

struct MapSpawns {
    long long map_id = 0;
    std::string file;               // TMX file name under the maps folder
    bool use_map_spawns = true;     // also spawn from the map's "enemy_spawn" objects
    std::vector<SpawnRule> spawns;
};

class EnemyCatalogue {
public:
    static EnemyCatalogue load(const std::string& path);  // throws std::runtime_error
    static EnemyCatalogue from_json(const Json& doc);

    const EnemyKind* find(const std::string& kind) const;
    const std::map<long long, MapSpawns>& maps() const { return maps_; }

private:
    std::map<std::string, EnemyKind> kinds_;
    std::map<long long, MapSpawns> maps_;
};

}  // namespace vd
