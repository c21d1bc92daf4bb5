#pragma once
// The NPC sets of the maps, looked up by a map's base name ("sydney_a").
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "world/npc_group.h"

namespace vd {

class NpcSets {
public:
    using Factory = std::function<NpcGroup()>;

    // The map's NPCs (its set's get_map_npcs), or nothing with the reason when it has no set.
    static std::optional<NpcGroup> get_map_npcs(const std::string& base_name, std::string& reason);

    // Base name to the set's get_map_npcs. No map of the game has a set today.
    static std::map<std::string, Factory>& registry();
};

}  // namespace vd
