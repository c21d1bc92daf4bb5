#pragma once
// What an NPC says and, for a merchant, sells: the data of "npc_dialogue", bounded and cleaned.
#include "common/json_util.h"
#include "ingame/inventory_item.h"

#include <optional>
#include <string>
#include <vector>

namespace vd {

struct ShopOffer {
    std::string item_id;
    long long price = 0;   // gold per piece
    int stack_limit = 1;   // the most bought at once
    InventoryItem item;    // name, icon and details, as the bag would show the item
};

struct NpcDialogue {
    static constexpr std::size_t MAX_LINES = 16;
    static constexpr std::size_t MAX_LINE_CHARACTERS = 240;
    static constexpr std::size_t MAX_OFFERS = 24;
    static constexpr std::size_t MAX_ITEM_ID_BYTES = 64;
    static constexpr long long MAX_PRICE = 1'000'000'000;

    long long npc_id = 0;
    std::string name;
    std::vector<std::string> lines;          // never empty: a silent NPC says "..."
    std::optional<std::vector<ShopOffer>> shop;  // merchants only

    // Reads the data of "npc_dialogue"; nothing, with the reason, when "npc_id" or "name" is unusable.
    // Lines past the limits, offers without an item id or with a price out of range are left out.
    static std::optional<NpcDialogue> parse(const Json& data, std::string& problem,
                                            const InventoryItem::IconLoader& icons);
};

}  // namespace vd
