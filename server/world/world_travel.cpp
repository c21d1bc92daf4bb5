// The world's side of a travel between maps: leaving one map's interest grid, entering another's.
#include "common/print_line.h"
#include "common/whole_number.h"
#include "server/world/world.h"

#include <utility>

namespace vd {

void World::_tell(const std::vector<long long>& ids, const SharedLine& line) {
    for (long long id : ids)
        if (OnlinePlayer* other = player(id); other && other->session) other->session->send(line);
}

// Returns empty Json without touching the player when `map_id` names no map. Otherwise the player
// first leaves its current map (if that map is found): its player set, interest grid and enemy
// updates. Only then are its row fields rewritten and it is placed on the target.
Json World::change_map(OnlinePlayer& p, long long map_id, double x, double y, double now) {
    MapInstance* target = map(map_id);
    if (!target) return Json();
    if (MapInstance* from = map(p.map_id())) {
        from->players().erase(p.char_id());
        // remove gives the ids that could see this player, so only they get the despawn line.
        const std::vector<long long> watchers = from->interest().remove(p.char_id());
        from->enemy_updates().leave(p.char_id());
        if (!watchers.empty()) _tell(watchers, _despawn_line(p.char_id()));
    }
    // The old map id is kept before row.map_id is overwritten just below.
    p.left_map = p.row.map_id;
    p.row.map_id = map_id;
    p.row.x = x;
    p.row.y = y;
    p.last_report_time = now;
    p.travelled_at = now;
    target->players().insert(p.char_id());
    // place reports the ids that can now see the player; only those get its spawn line.
    const InterestGrid::Change change = target->interest().place(p.char_id(), x, y);
    if (!change.shown_to.empty()) _tell(change.shown_to, _spawn_line(p));
    target->enemy_updates().arrive(p.char_id(), x, y);
    // Map and position go out in one save, so `dirty` can be cleared right after.
    writer_.save_characters({p.row});  // map and position together
    p.dirty = false;
    print_line("[Server] " + p.row.name + " travelled to map " + std::to_string(map_id) + " at (" +
               std::to_string(whole(x)) + ", " + std::to_string(whole(y)) + ")");

    Json player_data = p.row.to_record();
    player_data["spawned"] = true;
    return Json{{"action", "map_changed"}, {"player_data", std::move(player_data)}, {"enemies", target->enemies_json()}};
}

Json World::settle_entry(OnlinePlayer& p, double now) {
    // exchange empties `away`, so a second call finds nothing and returns empty Json.
    const std::optional<MapPlace> away = std::exchange(p.away, std::nullopt);
    if (!away) return Json();
    // Travel happens only when the session lists the "travel" feature and the saved map still
    // exists. Otherwise the row is saved where the player stands.
    if (p.session && p.session->features.has("travel") && has_map(away->map_id))
        return change_map(p, away->map_id, away->x, away->y, now);
    writer_.save_characters({p.row});
    p.dirty = false;
    print_line("[Server] " + p.row.name + " stays on map " + std::to_string(p.map_id()) +
               ": its connection does not travel");
    return Json();
}

}  // namespace vd
