// The object layer "npcs" of a map: who stands where. Each object carries npc_id (unique across
// every map), name, kind and look (the art under images/npcs/<look>/).
#pragma once

#include <string>
#include <vector>

namespace vd::gen {

struct NpcSpot {
    int npc_id;
    const char* name;
    const char* kind;  // "merchant" trades; "guide" talks
    const char* look;
    int x;             // left edge of the 96 by 128 box, map pixels
    int ground_y;      // the ground the feet stand on, map pixels
};

// The TMX text with an object layer "npcs" holding the spots added after its other layers; the
// map's nextlayerid and nextobjectid move past what was added.
std::string with_npc_layer(const std::string& tmx, const std::vector<NpcSpot>& spots);

}  // namespace vd::gen
