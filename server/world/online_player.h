#pragma once
// A character in the world: its connection, its record and what the server tracks during play.
#include "common/json_util.h"
#include "server/db/character_store.h"
#include "server/net/session.h"
#include "server/world/chat_rate_limit.h"
#include "server/world/equipment_stats.h"

#include <optional>

namespace vd {

// A map and a position on it.
struct MapPlace {
    long long map_id = 0;
    double x = 0;
    double y = 0;
};

struct OnlinePlayer {
    CharacterRow row;             // position, facing, stats and look; the source of every record sent
    SessionPtr session;
    double last_report_time = 0;  // monotonic seconds of the last accepted position
    double last_report_received = -1e9;  // any report, accepted or not: flood control
    double last_attack_time = -1e9;
    double revive_at = 0;         // when a player at 0 hit points gets them back; 0: not down
    bool returns_at_spawn = false;  // how the fall ends, fixed when it falls: at the spawn, or where it lies
    double last_combat_time = -1e9;  // the last hit taken or attack granted: regeneration waits
    double next_regen_time = 0;   // the next regeneration step, once out of combat
    double returned_at = -1e9;    // the last return to the spawn after death
    double travelled_at = -1e9;   // the last change of map
    long long left_map = 0;       // the map the last change of map left
    // Where a character saved away from the base map was: it enters at the base map's spawn, the
    // one map every client knows, until its connection shows whether it travels (World::settle_entry).
    std::optional<MapPlace> away;
    bool dirty = false;           // changed since the last save
    EquipmentStats equipment;     // what the worn items add; recomputed when the equipment changes
    ChatRateLimit chat_limit;     // how often the character may speak

    long long char_id() const { return row.id; }
    // The character's own value of a stat plus its worn items' bonus: the total its status window shows.
    double stat(const char* key) const { return equipment.total(row.stats, key); }
    long long map_id() const { return row.map_id; }
    bool alive() const { return number_or(row.stats, "HP", 0) > 0; }

    // The record other players receive ("map_snapshot", "player_spawn", "player_update").
    Json remote_record() const {
        Json r = Json::object();
        r["id"] = row.id;
        r["name"] = row.name;
        r["x"] = row.x;
        r["y"] = row.y;
        r["direction"] = row.direction;
        r["map_id"] = row.map_id;
        r["appearance"] = {{"gender", row.gender},
                           {"hair", row.hair ? Json(*row.hair) : Json(nullptr)},
                           {"hair_color", row.hair_color ? Json(*row.hair_color) : Json(nullptr)}};
        r["gender"] = row.gender;
        r["hair_style"] = row.hair ? Json(*row.hair) : Json(nullptr);
        r["hair_color"] = row.hair_color ? Json(*row.hair_color) : Json(nullptr);
        r["clothing_style"] = row.clothing_style;
        r["spawned"] = true;
        return r;
    }
};

}  // namespace vd
