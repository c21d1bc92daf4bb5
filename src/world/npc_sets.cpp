/*
 * Finds a map's NPC factory by base name in a process-wide registry and builds the group, or gives
 * the reason there is none.
 */
#include "world/npc_sets.h"

namespace vd {

std::map<std::string, NpcSets::Factory>& NpcSets::registry() {
    static std::map<std::string, Factory> sets;
    return sets;
}

std::optional<NpcGroup> NpcSets::get_map_npcs(const std::string& base_name, std::string& reason) {
    const auto& sets = registry();
    auto found = sets.find(base_name);
    // An entry with an empty factory counts as missing.
    if (found == sets.end() || !found->second) {
        reason = "no NPC set named '" + base_name + "'";
        return std::nullopt;
    }
    return found->second();
}

}  // namespace vd
