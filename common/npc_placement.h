#pragma once
// The people of a map: the objects of its object layer "npcs". Each carries the properties
// "npc_id" (an integer, unique across every map), "name" and "kind" ("merchant", "guide", ...).
// The client draws them where they stand; the server answers a talk only within reach of one.
#include "common/tmx_map.h"

#include <string>
#include <vector>

namespace vd {

struct NpcPlacement {
    static constexpr double REACH = 200;  // pixels between the player's box and the NPC's
    static constexpr std::size_t MAX_NAME_CHARACTERS = 24;
    static constexpr std::size_t MAX_KIND_CHARACTERS = 24;
    static constexpr double DEFAULT_WIDTH = 96;
    static constexpr double DEFAULT_HEIGHT = 128;

    long long npc_id = 0;
    std::string name;
    std::string kind;
    // The art the client draws (images/npcs/<look>/); empty when the map names none it could use.
    std::string look;
    // The NPC's box in map pixels: top-left corner and size.
    double x = 0;
    double y = 0;
    double width = DEFAULT_WIDTH;
    double height = DEFAULT_HEIGHT;

    // Whether a box (the player's: top-left corner and size) comes within REACH of this one: the
    // shortest distance between the two rectangles, 0 when they overlap.
    bool in_reach(double box_x, double box_y, double box_width, double box_height) const;
};

// What a map's "npcs" layer holds: the usable placements in file order, and one line for each
// object that was left out (no or a non-positive npc_id, an id seen before, no name, a position
// that is not finite).
struct NpcLayer {
    std::vector<NpcPlacement> npcs;
    std::vector<std::string> skipped;

    static NpcLayer read(const TmxMap& map);
};

}  // namespace vd
