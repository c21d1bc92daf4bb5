#pragma once
// The rules of a character's bag and equipment. The bag of a character in the world is held in
// memory (loaded as it enters, dropped as it leaves): a request is answered from there at once, and
// each change is queued on the save writer as one job, so the event loop never waits on the
// database. A request that is refused leaves the bag exactly as it was.
#include "common/json_util.h"
#include "server/db/bag.h"
#include "server/db/inventory_store.h"
#include "server/db/item_id_pool.h"
#include "server/db/save_writer.h"
#include "server/world/equipment_stats.h"
#include "server/world/item_catalogue.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace vd {

// The outcome of a request: an error text, or nothing on success.
using InventoryError = std::optional<std::string>;

class Inventory {
public:
    // `store` is the event loop's connection: read as a character enters, written only when a
    // character is created.
    Inventory(InventoryStore& store, const ItemCatalogue& items, SaveWriter& writer);

    // A character enters: its bag is the one queued on the writer and not yet written (`queued`,
    // taken before the character's row was read), or else the one in the database.
    void load(long long char_id, std::optional<Bag> queued);
    // A character leaves: its bag is dropped (what changed is queued on the writer already).
    void unload(long long char_id) { bags_.erase(char_id); }
    // The bag of a character in the world; null for any other.
    Bag* bag(long long char_id);

    // {"items": [...], "equipped": {...}}
    Json inventory_data(long long char_id) const;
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
    Consumable consumable(long long char_id, long long item_id) const;
    // Takes one from the item's stack (the item goes when none is left); how many remain.
    int use_one(long long char_id, long long item_id);

    // Puts items of a kind into the bag (onto a stack of the same kind when it stacks); the record
    // of the item that received them, or nothing when the bag has no room.
    std::optional<Json> add_item(long long char_id, const std::string& item_id, int quantity = 1);
    // Writes a new character's starting items at once, on the event loop's connection (inside the
    // transaction that creates the character).
    void give_starting_items(long long char_id);
    // Whether the catalogue has that kind of item.
    bool knows(const std::string& item_id) const { return items_.find(item_id) != nullptr; }
    WeaponInfo equipped_weapon(long long char_id) const { return equipment_stats(char_id).weapon; }
    // The weapon and the summed stats of everything the character wears.
    EquipmentStats equipment_stats(long long char_id) const;

    // An id for a new row of a bag, reserved in the database.
    long long new_item_id();
    // Queues the write of a change already made to the character's bag in memory; `what` names it
    // in a printed line if it is ever lost.
    void persist(long long char_id, const std::string& what, SaveWriter::Job job);

    // The equipment slot key for an item type, or nothing for items that are not worn.
    static std::optional<std::string> slot_for_type(const std::string& item_type);

    static const char* const EQUIPMENT_SLOTS[9];

    const ItemCatalogue& catalogue() const { return items_; }

private:
    // Puts `quantity` of a kind into the bag: the row that received them, and whether it is new.
    struct Placed {
        InventoryRow row;
        bool fresh = false;
    };
    std::optional<Placed> _place(Bag& bag, long long char_id, const ItemDef& def, int quantity);
    const Bag* _bag(long long char_id) const;
    // Asks the writer for more ids when the pool runs low.
    void _refill_ids();

    InventoryStore& store_;
    const ItemCatalogue& items_;
    SaveWriter& writer_;
    // Shared with the writer's refills, which may land after this object is gone.
    std::shared_ptr<ItemIdPool> ids_ = std::make_shared<ItemIdPool>();
    std::unordered_map<long long, Bag> bags_;
};

}  // namespace vd
