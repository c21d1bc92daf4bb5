#pragma once
// The rules of a character's bag and equipment. Every change is one transaction: a request that
// is refused leaves the inventory exactly as it was.
#include "common/json_util.h"
#include "server/db/inventory_store.h"
#include "server/world/equipment_stats.h"
#include "server/world/item_catalogue.h"

#include <optional>
#include <string>

namespace vd {

// The outcome of a request: an error text, or nothing on success.
using InventoryError = std::optional<std::string>;

class Inventory {
public:
    Inventory(InventoryStore& store, const ItemCatalogue& items) : store_(store), items_(items) {}

    // {"items": [...], "equipped": {...}}
    Json inventory_data(long long char_id);
    Json item_record(const InventoryRow& row, bool equipped) const;

    InventoryError move_item(long long char_id, long long item_id, long long new_slot);
    // `stats` are the character's, checked against the item's requirements.
    InventoryError equip_item(long long char_id, long long item_id, const Json& stats);
    InventoryError unequip_item(long long char_id, long long item_id);
    InventoryError drop_item(long long char_id, long long item_id);
    // The kind of a bag item that can be used up (a potion), or the reason it cannot.
    struct Consumable {
        const ItemDef* def = nullptr;
        std::string refusal;
    };
    Consumable consumable(long long char_id, long long item_id);
    // Takes one from the item's stack (the item goes when none is left); how many remain.
    int use_one(long long char_id, long long item_id);

    // Puts items of a kind into the bag (onto a stack of the same kind when it stacks); the record
    // of the item that received them, or nothing when the bag has no room.
    std::optional<Json> add_item(long long char_id, const std::string& item_id, int quantity = 1);
    void give_starting_items(long long char_id);
    // Whether the catalogue has that kind of item.
    bool knows(const std::string& item_id) const { return items_.find(item_id) != nullptr; }
    WeaponInfo equipped_weapon(long long char_id);
    // The weapon and the summed stats of everything the character wears.
    EquipmentStats equipment_stats(long long char_id);

    // The equipment slot key for an item type, or nothing for items that are not worn.
    static std::optional<std::string> slot_for_type(const std::string& item_type);

    static const char* const EQUIPMENT_SLOTS[9];

    const ItemCatalogue& catalogue() const { return items_; }

private:
    std::optional<Json> _add_item_unlocked(long long char_id, const ItemDef& def, int quantity);

    InventoryStore& store_;
    const ItemCatalogue& items_;
};

}  // namespace vd
