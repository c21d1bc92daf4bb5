#pragma once
// The non-player characters of a map, walked in order and updated as a whole.
#include <memory>
#include <vector>

#include "world/npc.h"

namespace vd {

class NpcGroup {
public:
    void add(std::unique_ptr<Npc> npc) { npcs.push_back(std::move(npc)); }
    // Advances every NPC by the elapsed milliseconds.
    void update(double elapsed_ms) {
        for (auto& npc : npcs) npc->update(elapsed_ms);
    }
    bool empty() const { return npcs.empty(); }
    std::size_t size() const { return npcs.size(); }
    auto begin() { return npcs.begin(); }
    auto end() { return npcs.end(); }
    auto begin() const { return npcs.begin(); }
    auto end() const { return npcs.end(); }

    std::vector<std::unique_ptr<Npc>> npcs;
};

}  // namespace vd
