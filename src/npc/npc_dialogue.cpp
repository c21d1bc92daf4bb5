/*
 * Turns npc_dialogue data into an NpcDialogue. Every text goes through ChatText cleaning and a
 * character cut, and each shop entry becomes a ShopOffer whose InventoryItem is built from a
 * record shaped like a bag entry.
 */
#include "npc/npc_dialogue.h"

#include "common/chat_text.h"
#include "common/npc_placement.h"

#include <algorithm>

namespace vd {

namespace {

std::string cleaned(const Json& value, std::size_t characters) {
    // A non-string gives an empty text, which the callers treat as missing.
    if (!value.is_string()) return {};
    return ChatText::first_characters(ChatText::clean(value.get<std::string>()), characters);
}

std::optional<ShopOffer> offer_of(const Json& entry, const InventoryItem::IconLoader& icons) {
    if (!entry.is_object()) return std::nullopt;
    const auto item_id = get_string(entry, "item_id");
    const auto price = get_integer(entry, "price");
    // Offers failing these checks are dropped silently; parse does not report them.
    if (!item_id || item_id->empty() || item_id->size() > NpcDialogue::MAX_ITEM_ID_BYTES) return std::nullopt;
    if (!price || *price < 0 || *price > NpcDialogue::MAX_PRICE) return std::nullopt;
    Json record = Json::object();
    record["id"] = nullptr;
    record["item_id"] = *item_id;
    if (const auto type = get_string(entry, "item_type")) record["item_type"] = *type;
    record["seed_data"] = object_or_empty(entry, "seed_data");
    // The name the merchant gives wins over the catalogue's.
    const std::string name = cleaned(entry.value("name", Json()), NpcPlacement::MAX_NAME_CHARACTERS * 2);
    if (!name.empty()) record["seed_data"]["name"] = name;
    ShopOffer offer{*item_id, *price, 1, InventoryItem(record, icons)};
    // A missing stack_limit gives 1; 500 becomes 99 and 0 becomes 1.
    offer.stack_limit = static_cast<int>(std::clamp<long long>(integer_or(entry, "stack_limit", 1), 1, 99));
    return offer;
}

}  // namespace

std::optional<NpcDialogue> NpcDialogue::parse(const Json& data, std::string& problem,
                                              const InventoryItem::IconLoader& icons) {
    NpcDialogue dialogue;
    const auto id = get_integer(data, "npc_id");
    if (!id || *id <= 0) {
        problem = "no npc_id";
        return std::nullopt;
    }
    dialogue.npc_id = *id;
    dialogue.name = cleaned(data.value("name", Json()), NpcPlacement::MAX_NAME_CHARACTERS);
    if (dialogue.name.empty()) {
        problem = "no name";
        return std::nullopt;
    }
    for (const Json& line : array_or_empty(data, "lines")) {
        // The limit counts kept lines, so blank lines skipped below do not use it up.
        if (dialogue.lines.size() >= MAX_LINES) break;
        std::string text = cleaned(line, MAX_LINE_CHARACTERS);
        if (!text.empty()) dialogue.lines.push_back(std::move(text));
    }
    if (dialogue.lines.empty()) dialogue.lines.push_back("...");
    // A "shop" array makes the NPC a merchant even when it is empty or every offer in it is
    // rejected; any other value leaves shop empty.
    if (const Json* shop = find_field(data, "shop"); shop && shop->is_array()) {
        dialogue.shop.emplace();
        for (const Json& entry : *shop) {
            // As with lines, only accepted offers count toward MAX_OFFERS.
            if (dialogue.shop->size() >= MAX_OFFERS) break;
            if (auto offer = offer_of(entry, icons)) dialogue.shop->push_back(std::move(*offer));
        }
    }
    return dialogue;
}

}  // namespace vd
