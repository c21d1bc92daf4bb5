#pragma once
// The server's "map_changed" reply, read and checked before anything of the world changes: the
// character's record on the new map (a map of this client's table, a position of finite numbers
// within reach of any map) and the new map's enemies.
#include <string>
#include <variant>

#include "common/json_util.h"

namespace vd {

struct MapChange {
    // A coordinate beyond this (either way) is refused: no map of the game is nearly that large.
    static constexpr double MAX_COORDINATE = 1.0e6;

    long long map_id = 0;
    std::string map_filename;
    double x = 0.0;
    double y = 0.0;
    Json record;   // "player_data" as the server sent it
    Json enemies;  // an array

    // The change, or what is wrong with the message.
    static std::variant<MapChange, std::string> read(const Json& message);
};

}  // namespace vd
