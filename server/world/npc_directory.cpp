/*
 * Builds the server's table of NPCs, keyed by npc_id, from each map's npcs layer. Each NPC gets
 * its lines and merchant stock from a JSON document, and each stock entry is checked against the
 * item catalogue. load() parses that document once and then calls add_map() for each map file.
 * find() and dialogue() read the finished table; dialogue() turns one NPC into the message a
 * client receives.
 */
#include "server/world/npc_directory.h"

#include "common/chat_text.h"
#include "common/print_line.h"
#include "common/tmx_error.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace vd {

const StockEntry* ServerNpc::sells(const std::string& item_id) const {
    for (const StockEntry& entry : stock)
        if (entry.item && entry.item->item_id == item_id) return &entry;
    return nullptr;
}

int NpcDirectory::stack_limit(const ItemDef& item) { return item.stackable ? ItemCatalogue::MAX_STACK : 1; }

void NpcDirectory::add_map(long long map_id, const TmxMap& map, const Json& npcs, const ItemCatalogue& items) {
    const NpcLayer layer = NpcLayer::read(map);
    for (const std::string& skipped : layer.skipped)
        print_line("[Server] Map " + std::to_string(map_id) + ": NPC " + skipped + "; left out");
    const Json table = object_or_empty(npcs, "npcs");
    for (const NpcPlacement& place : layer.npcs) {
        // npcs_ spans all maps, so the first map that places an id keeps it and later placements
        // are dropped.
        if (npcs_.count(place.npc_id)) {
            print_line("[Server] Map " + std::to_string(map_id) + ": npc_id " + std::to_string(place.npc_id) +
                       " is used on another map; left out");
            continue;
        }
        ServerNpc npc;
        npc.place = place;
        npc.map_id = map_id;
        const Json data = object_or_empty(table, std::to_string(place.npc_id).c_str());
        for (const Json& line : array_or_empty(data, "lines")) {
            // Non-string lines are skipped, and once MAX_LINES are kept every further line is
            // ignored.
            if (!line.is_string() || npc.lines.size() >= MAX_LINES) continue;
            std::string text = ChatText::first_characters(ChatText::clean(line.get<std::string>()), MAX_LINE_CHARACTERS);
            // A line that cleans down to nothing takes no slot.
            if (!text.empty()) npc.lines.push_back(std::move(text));
        }
        for (const Json& entry : array_or_empty(data, "stock")) {
            // Only accepted entries count toward MAX_STOCK; rejected ones use no slot.
            if (npc.stock.size() >= MAX_STOCK) break;
            const std::string item_id = string_or(entry, "item_id", "");
            const ItemDef* item = items.find(item_id);
            if (!item) {
                print_line("[Server] NPC " + std::to_string(place.npc_id) + " sells an unknown item; left out");
                continue;
            }
            const long long value = integer_or(item->seed_data, "value", 1);
            // A missing price falls back to the item's "value", which itself falls back to 1; e.g.
            // no price and value 50 gives 50, while a price of 0 is rejected below.
            const long long price = integer_or(entry, "price", value);
            if (price < 1 || price > MAX_PRICE) {
                print_line("[Server] NPC " + std::to_string(place.npc_id) + " has a price out of range; left out");
                continue;
            }
            npc.stock.push_back(StockEntry{item, price});
        }
        npcs_.emplace(place.npc_id, std::move(npc));
    }
}

NpcDirectory NpcDirectory::load(const std::string& npcs_path, const std::map<long long, std::string>& map_files,
                                const ItemCatalogue& items) {
    Json npcs = Json::object();
    // A file that cannot be opened leaves the empty object, so NPCs get no lines or stock; a file
    // that opens but fails to parse throws.
    if (std::ifstream in(npcs_path); in) {
        npcs = Json::parse(in, nullptr, false);
        if (npcs.is_discarded()) throw std::runtime_error("NPC data " + npcs_path + " is not valid JSON");
    }
    NpcDirectory directory;
    for (const auto& [map_id, path] : map_files) {
        if (!std::filesystem::exists(path)) continue;  // the flat stand-in has nobody on it
        try {
            directory.add_map(map_id, TmxMap::load(path), npcs, items);
        } catch (const TmxError& e) {
            print_line("[Server] Map " + std::to_string(map_id) + ": no NPCs (" + e.what() + ")");
        }
    }
    return directory;
}

const ServerNpc* NpcDirectory::find(long long npc_id) const {
    auto it = npcs_.find(npc_id);
    return it == npcs_.end() ? nullptr : &it->second;
}

Json NpcDirectory::dialogue(const ServerNpc& npc) {
    Json data = Json::object();
    data["npc_id"] = npc.place.npc_id;
    data["name"] = npc.place.name;
    data["lines"] = npc.lines;
    // Only merchants get a "shop" key; other NPCs' messages omit it.
    if (npc.trades()) {
        Json stock = Json::array();
        for (const StockEntry& entry : npc.stock) {
            stock.push_back(Json{{"item_id", entry.item->item_id},
                                 {"price", entry.price},
                                 {"name", entry.item->name()},
                                 {"item_type", entry.item->item_type},
                                 {"stack_limit", stack_limit(*entry.item)},
                                 {"seed_data", entry.item->seed_data}});
        }
        data["shop"] = std::move(stock);
    }
    return data;
}

}  // namespace vd
