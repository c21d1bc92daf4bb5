/*
 * Builds the enemy kinds and each map's spawn list from one JSON document. load opens and parses
 * the file and passes it to from_json, which reads all kinds first so that every spawn can then be
 * checked against them. A field a kind lacks keeps the EnemyKind default, and out-of-range numbers
 * are pulled into bounds instead of refused.
 */
#include "server/world/enemy_catalogue.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <stdexcept>

namespace vd {

EnemyCatalogue EnemyCatalogue::load(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open enemy catalogue " + path);
    // With exceptions off, bad JSON parses to a discarded value, which the next line turns into a
    // runtime_error.
    Json doc = Json::parse(in, nullptr, false);
    if (doc.is_discarded()) throw std::runtime_error("enemy catalogue " + path + " is not valid JSON");
    return from_json(doc);
}

EnemyCatalogue EnemyCatalogue::from_json(const Json& doc) {
    EnemyCatalogue cat;
    const Json kinds = object_or_empty(doc, "kinds");
    for (auto it = kinds.begin(); it != kinds.end(); ++it) {
        const Json& e = it.value();
        EnemyKind k;
        k.kind = it.key();
        k.name = string_or(e, "name", it.key());
        // Health is at least 1, damage and speed at least 0 and the cooldown at least 0.1 seconds;
        // aggro range and sprite scale are taken as given.
        k.health = std::max(1.0, number_or(e, "health", k.health));
        k.damage = std::max(0.0, number_or(e, "damage", k.damage));
        k.speed = std::max(0.0, number_or(e, "speed", k.speed));
        k.aggro_range = number_or(e, "aggro_range", k.aggro_range);
        k.attack_cooldown = std::max(0.1, number_or(e, "attack_cooldown", k.attack_cooldown));
        k.sprite_scale = number_or(e, "sprite_scale", k.sprite_scale);
        k.is_boss = bool_or(e, "is_boss", false);
        k.actions = object_or_empty(e, "actions");
        for (const Json& l : array_or_empty(e, "loot")) {
            auto id = get_string(l, "item_id");
            // A loot entry without an item id is skipped, not refused.
            if (!id) continue;
            LootEntry entry{*id, std::clamp(number_or(l, "chance", 1.0), 0.0, 1.0),
                            static_cast<int>(integer_or(l, "min", 1)), static_cast<int>(integer_or(l, "max", 1))};
            entry.min = std::max(1, entry.min);
            // min is at least 1 and max at least min: min 3 with max 1 gives 3 to 3.
            entry.max = std::max(entry.min, entry.max);
            k.loot.push_back(std::move(entry));
        }
        // Rewards stay within sane bounds whatever the file says.
        constexpr long long MAX_REWARD = 1'000'000;
        k.xp = std::clamp<long long>(integer_or(e, "xp", 0), 0, MAX_REWARD);
        const Json gold = object_or_empty(e, "gold");
        k.gold_min = std::clamp<long long>(integer_or(gold, "min", 0), 0, MAX_REWARD);
        // A missing gold max equals gold min, so min 50 alone gives exactly 50; a max below min is
        // raised to it.
        k.gold_max = std::clamp<long long>(integer_or(gold, "max", k.gold_min), k.gold_min, MAX_REWARD);
        cat.kinds_[k.kind] = std::move(k);
    }
    const Json maps = object_or_empty(doc, "maps");
    for (auto it = maps.begin(); it != maps.end(); ++it) {
        long long map_id = 0;
        const std::string& key = it.key();
        auto [p, ec] = std::from_chars(key.data(), key.data() + key.size(), map_id);
        // The whole key must be a number: "12a" stops parsing early and is refused, and so is an
        // empty key.
        if (ec != std::errc() || p != key.data() + key.size()) throw std::runtime_error("map id is not a number: " + key);
        const Json& m = it.value();
        MapSpawns ms;
        ms.map_id = map_id;
        ms.file = string_or(m, "file", "");
        ms.use_map_spawns = bool_or(m, "use_map_spawns", true);
        for (const Json& s : array_or_empty(m, "spawns")) {
            auto kind = get_string(s, "kind");
            // A spawn without a kind, or one naming a kind absent from "kinds", stops the whole
            // load.
            if (!kind || !cat.find(*kind)) throw std::runtime_error("spawn of an unknown enemy kind on map " + key);
            // x stays empty when the spawn gives none, and count is at least 1.
            ms.spawns.push_back({*kind, get_number(s, "x"), static_cast<int>(std::max<long long>(1, integer_or(s, "count", 1)))});
        }
        cat.maps_[map_id] = std::move(ms);
    }
    return cat;
}

const EnemyKind* EnemyCatalogue::find(const std::string& kind) const {
    auto it = kinds_.find(kind);
    return it == kinds_.end() ? nullptr : &it->second;
}

}  // namespace vd
