/*
 * Checks a "map_changed" message and turns it into a MapChange before the world is touched. read
 * tests, in order, the player_data object, the enemies array, a whole map_id found in
 * MAP_ID_TO_FILENAME, then x and y, and returns the first failure as a short text.
 */
#include "travel/map_change.h"

#include <cmath>

#include "core/map_names.h"

namespace vd {

namespace {

std::optional<double> coordinate(const Json& record, const char* key) {
    const Json* value = find_field(record, key);
    if (!value || !value->is_number()) return std::nullopt;
    const double v = value->get<double>();
    // For example an x of 2e6, or a NaN, gives nullopt, and read then reports "no usable x and y".
    if (!std::isfinite(v) || std::fabs(v) > MapChange::MAX_COORDINATE) return std::nullopt;
    return v;
}

bool known_map(long long map_id) {
    for (const auto& [id, file] : MAP_ID_TO_FILENAME)
        if (id == map_id) return true;
    return false;
}

}  // namespace

std::variant<MapChange, std::string> MapChange::read(const Json& message) {
    const Json* record = find_field(message, "player_data");
    if (!record || !record->is_object()) return std::string("no player_data object");
    const Json* enemies = find_field(message, "enemies");
    if (!enemies || !enemies->is_array()) return std::string("no enemies array");
    const Json* map_id = find_field(*record, "map_id");
    // Only an integer-typed JSON value passes; a map_id of 3.5 is refused here.
    if (!map_id || !map_id->is_number_integer()) return std::string("no whole map_id");
    const long long id = map_id->get<long long>();
    // A whole id that the client's table lacks is refused with the id in the text, before any
    // coordinate is read.
    if (!known_map(id)) return "unknown map " + std::to_string(id);
    const std::optional<double> x = coordinate(*record, "x");
    const std::optional<double> y = coordinate(*record, "y");
    if (!x || !y) return std::string("no usable x and y");
    MapChange change;
    change.map_id = id;
    change.map_filename = get_map_filename(id);
    change.x = *x;
    change.y = *y;
    change.record = *record;
    change.enemies = *enemies;
    return change;
}

}  // namespace vd
