#pragma once
// The people of every map as the server knows them: where they stand (the maps' "npcs" layers,
// read as the client reads them) and what they say and sell (the data file npcs.json).
#include "common/json_util.h"
#include "common/npc_placement.h"
#include "server/world/item_catalogue.h"

#include <map>
#include <string>
#include <vector>

namespace vd {

struct StockEntry {
    const ItemDef* item = nullptr;
    long long price = 0;  // gold per piece, 1 to MAX_PRICE
};

struct ServerNpc {
    NpcPlacement place;
    long long map_id = 0;
    std::vector<std::string> lines;  // what the NPC says, page by page
    std::vector<StockEntry> stock;   // merchants only

    bool trades() const { return place.kind == "merchant"; }
    const StockEntry* sells(const std::string& item_id) const;
};

class NpcDirectory {
public:
    static constexpr long long MAX_PRICE = 1'000'000'000;
    static constexpr std::size_t MAX_LINES = 16;
    static constexpr std::size_t MAX_LINE_CHARACTERS = 240;
    static constexpr std::size_t MAX_STOCK = 24;

    // The NPCs of a map, with their data from `npcs` (the document of npcs.json: {"npcs": {"<npc_id>":
    // {"lines": [...], "stock": [{"item_id", "price"}]}}}). A stock entry whose item the catalogue
    // does not know is left out with a printed line; a missing price is the item's catalogue value.
    void add_map(long long map_id, const TmxMap& map, const Json& npcs, const ItemCatalogue& items);
    // Reads npcs.json (a missing file: NPCs without words or stock) and the TMX file of every map.
    static NpcDirectory load(const std::string& npcs_path, const std::map<long long, std::string>& map_files,
                             const ItemCatalogue& items);

    const ServerNpc* find(long long npc_id) const;
    std::size_t size() const { return npcs_.size(); }

    // The "npc_dialogue" data: id, name, lines and, for merchants, the stock with each item's name,
    // catalogue record and stack limit.
    static Json dialogue(const ServerNpc& npc);
    // How many of an item fit on one bag slot.
    static int stack_limit(const ItemDef& item);

private:
    std::map<long long, ServerNpc> npcs_;
};

}  // namespace vd
