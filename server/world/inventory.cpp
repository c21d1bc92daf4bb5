#include "server/world/inventory.h"

#include <algorithm>

namespace vd {

const char* const Inventory::EQUIPMENT_SLOTS[9] = {"weapon_slot", "helmet_slot", "chest_slot",
                                                   "legs_slot",   "boots_slot",  "gloves_slot",
                                                   "ring1_slot",  "ring2_slot",  "amulet_slot"};

std::optional<std::string> Inventory::slot_for_type(const std::string& t) {
    if (t == "weapon" || t == "sword" || t == "axe" || t == "bow" || t == "dagger" || t == "staff") return "weapon_slot";
    if (t == "helmet") return "helmet_slot";
    if (t == "chest") return "chest_slot";
    if (t == "legs") return "legs_slot";
    if (t == "boots") return "boots_slot";
    if (t == "gloves") return "gloves_slot";
    if (t == "amulet") return "amulet_slot";
    if (t == "ring" || t == "ring1" || t == "ring2") return "ring1_slot";  // ring2 when ring1 is taken
    return std::nullopt;
}

Json Inventory::item_record(const InventoryRow& row, bool equipped) const {
    const ItemDef* def = items_.find(row.item_id);
    Json r = Json::object();
    r["id"] = row.id;
    r["item_id"] = row.item_id;
    if (def) r["item_type"] = def->item_type;
    r["slot_position"] = row.slot_position;
    r["quantity"] = row.quantity;
    r["is_equipped"] = equipped;
    r["current_durability"] = row.current_durability ? Json(*row.current_durability) : Json(nullptr);
    r["max_durability"] = row.max_durability ? Json(*row.max_durability) : Json(nullptr);
    r["seed_data"] = def ? def->seed_data : Json{{"name", row.item_id}};
    return r;
}

Json Inventory::inventory_data(long long char_id) {
    const auto equipped = store_.equipped(char_id);
    Json items = Json::array();
    for (const InventoryRow& row : store_.items(char_id)) {
        const bool worn = std::any_of(equipped.begin(), equipped.end(), [&](const auto& kv) { return kv.second == row.id; });
        items.push_back(item_record(row, worn));
    }
    Json slots = Json::object();
    for (const char* slot : EQUIPMENT_SLOTS) {
        auto it = equipped.find(slot);
        slots[slot] = it == equipped.end() ? Json(nullptr) : Json(it->second);
    }
    return Json{{"items", std::move(items)}, {"equipped", std::move(slots)}};
}

InventoryError Inventory::move_item(long long char_id, long long item_id, long long new_slot) {
    if (new_slot < 0 || new_slot >= InventoryStore::BAG_SLOTS) return "Invalid slot position";
    Database::Transaction tx(store_.db());
    auto item = store_.find(char_id, item_id);
    if (!item) return "Item not found";
    const int target = static_cast<int>(new_slot);
    if (item->slot_position != target) {
        if (auto other = store_.at_slot(char_id, target)) {
            store_.set_slot(item->id, -1);  // frees the slot for the swap
            store_.set_slot(other->id, item->slot_position);
        }
        store_.set_slot(item->id, target);
    }
    tx.commit();
    return std::nullopt;
}

InventoryError Inventory::equip_item(long long char_id, long long item_id, const Json& stats) {
    Database::Transaction tx(store_.db());
    auto item = store_.find(char_id, item_id);
    if (!item) return "Item not found";
    const ItemDef* def = items_.find(item->item_id);
    if (!def) return "Unknown item";
    auto slot = slot_for_type(def->item_type);
    if (!slot) return "This item cannot be equipped";
    if (store_.equipped_slot_of(char_id, item->id)) return "Item is already equipped";
    const Json requirements = object_or_empty(def->seed_data, "requirements");
    for (auto it = requirements.begin(); it != requirements.end(); ++it) {
        if (!it.value().is_number()) continue;
        if (number_or(stats, it.key().c_str(), 0) < it.value().get<double>())
            return "Requirement not met: " + it.key() + " " + to_display(it.value());
    }
    if (*slot == "ring1_slot") {
        const auto worn = store_.equipped(char_id);
        if (worn.count("ring1_slot") && !worn.count("ring2_slot")) slot = "ring2_slot";
    }
    store_.equip(char_id, *slot, item->id);
    tx.commit();
    return std::nullopt;
}

InventoryError Inventory::unequip_item(long long char_id, long long item_id) {
    Database::Transaction tx(store_.db());
    if (!store_.find(char_id, item_id)) return "Item not found";
    if (!store_.equipped_slot_of(char_id, item_id)) return "Item is not equipped";
    store_.unequip(char_id, item_id);
    tx.commit();
    return std::nullopt;
}

InventoryError Inventory::drop_item(long long char_id, long long item_id) {
    Database::Transaction tx(store_.db());
    if (!store_.find(char_id, item_id)) return "Item not found";
    store_.remove(char_id, item_id);  // its equipment entry goes with it
    tx.commit();
    return std::nullopt;
}

Inventory::Consumable Inventory::consumable(long long char_id, long long item_id) {
    auto row = store_.find(char_id, item_id);
    if (!row) return {nullptr, "Item not found"};
    const ItemDef* def = items_.find(row->item_id);
    if (!def || def->item_type != "potion") return {nullptr, "This item cannot be used"};
    return {def, {}};
}

int Inventory::use_one(long long char_id, long long item_id) {
    Database::Transaction tx(store_.db());
    auto row = store_.find(char_id, item_id);
    if (!row) return 0;
    const int left = std::max(0, row->quantity - 1);
    if (left > 0)
        store_.set_quantity(item_id, left);
    else
        store_.remove(char_id, item_id);
    tx.commit();
    return left;
}

std::optional<Json> Inventory::_add_item_unlocked(long long char_id, const ItemDef& def, int quantity) {
    quantity = std::clamp(quantity, 1, ItemCatalogue::MAX_STACK);
    if (def.stackable) {
        if (auto stack = store_.find_stack(char_id, def.item_id, quantity, ItemCatalogue::MAX_STACK)) {
            store_.set_quantity(stack->id, stack->quantity + quantity);
            stack->quantity += quantity;
            return item_record(*stack, false);
        }
    } else {
        quantity = 1;
    }
    auto slot = store_.first_free_slot(char_id);
    if (!slot) return std::nullopt;
    InventoryRow row;
    row.character_id = char_id;
    row.item_id = def.item_id;
    row.slot_position = *slot;
    row.quantity = quantity;
    row.max_durability = def.max_durability;
    row.current_durability = def.max_durability;
    row.id = store_.insert(row);
    return item_record(row, false);
}

std::optional<Json> Inventory::add_item(long long char_id, const std::string& item_id, int quantity) {
    const ItemDef* def = items_.find(item_id);
    if (!def) return std::nullopt;
    Database::Transaction tx(store_.db());
    auto record = _add_item_unlocked(char_id, *def, quantity);
    if (record) tx.commit();
    return record;
}

void Inventory::give_starting_items(long long char_id) {
    Database::Transaction tx(store_.db());
    for (const StartingItem& start : items_.starting_items()) {
        const ItemDef* def = items_.find(start.item_id);
        if (!def) continue;
        auto record = _add_item_unlocked(char_id, *def, start.quantity);
        if (!record || !start.equip) continue;
        if (auto slot = slot_for_type(def->item_type)) store_.equip(char_id, *slot, record->at("id").get<long long>());
    }
    tx.commit();
}

WeaponInfo Inventory::equipped_weapon(long long char_id) { return equipment_stats(char_id).weapon; }

EquipmentStats Inventory::equipment_stats(long long char_id) {
    EquipmentStats out;
    for (const auto& [slot, inventory_item_id] : store_.equipped(char_id)) {
        auto row = store_.find(char_id, inventory_item_id);
        if (!row) continue;
        const ItemDef* def = items_.find(row->item_id);
        if (!def) continue;
        const Json stats = object_or_empty(def->seed_data, "stats");
        out.add_item(stats);
        if (slot != "weapon_slot") continue;
        out.weapon.attack_range = std::max(0.0, number_or(stats, "attack_range", 100));
        out.weapon.damage = number_or(stats, "damage", 0);
        out.weapon.item_id = row->item_id;
    }
    return out;
}

}  // namespace vd
