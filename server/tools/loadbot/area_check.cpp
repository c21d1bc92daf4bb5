/*
 * Tracks, under one mutex, the set of players one bot has been shown. The set is rebuilt on every
 * snapshot, and each spawn, despawn and update is checked against it. Only the text of the first
 * fault is kept; later faults are only counted.
 */
#include "area_check.h"

namespace vd::bench {

namespace {
// A record from which a client can build the player: an id, a place, a name and a look.
bool whole_record(const Json& p) {
    return p.is_object() && get_integer(p, "id") && find_field(p, "x") && find_field(p, "y") &&
           get_string(p, "name") && find_field(p, "appearance") && find_field(p, "gender");
}
}  // namespace

void AreaCheck::set_own_id(long long id) {
    std::lock_guard lock(mutex_);
    own_id_ = id;
}

void AreaCheck::_fault(const std::string& what) {
    // The post-increment yields the old count, so only the first fault's text is stored.
    if (r_.faults++ == 0) r_.first_fault = what;
}

void AreaCheck::on_message(const Json& m) {
    const std::string action = string_or(m, "action", "");
    std::lock_guard lock(mutex_);
    if (action == "map_snapshot") {
        ++r_.snapshots;
        // A snapshot replaces the whole set, leaving out the bot's own character.
        r_.shown.clear();
        for (const Json& p : array_or_empty(m, "players")) {
            if (!whole_record(p)) _fault("a snapshot record without the whole record");
            if (auto id = get_integer(p, "id"); id && *id != own_id_) r_.shown.insert(*id);
        }
    } else if (action == "player_spawn") {
        ++r_.spawns;
        const Json p = object_or_empty(m, "player");
        auto id = get_integer(p, "id");
        // A spawn without its whole record or id is counted as a fault and is not added to the
        // set.
        if (!whole_record(p) || !id) return _fault("a player_spawn without the whole record");
        if (!r_.shown.insert(*id).second) _fault("player_spawn of " + std::to_string(*id) + ", already shown");
    } else if (action == "player_despawn") {
        ++r_.despawns;
        auto id = get_integer(m, "char_id");
        // Before the first snapshot the bot does not know whom it sees yet.
        if ((!id || r_.shown.erase(*id) == 0) && r_.snapshots) _fault("player_despawn of a player not shown");
    } else if (action == "player_update") {
        ++r_.updates;
        auto id = get_integer(object_or_empty(m, "player"), "id");
        // An update with no id, or of a player not shown, counts as a fault only after the first
        // snapshot.
        if ((!id || !r_.shown.count(*id)) && r_.snapshots) _fault("player_update of " + (id ? std::to_string(*id) : std::string("?")) + ", not shown");
    }
}

AreaCheck::Result AreaCheck::result() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so the caller reads it without holding the lock.
    return r_;
}

}  // namespace vd::bench
