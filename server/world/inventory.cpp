/*
 * Holds each loaded character's bag in memory and applies inventory requests to it. Each request
 * is checked and applied to the bag at once, then persist hands the writer the bag with a database
 * job that repeats the change. Item ids come from a pool the writer refills in the background, and
 * item definitions come from the item catalogue. A request for a character whose bag is not loaded
 * fails with "Item not found" or gives nothing.
 */
#include "server/world/inventory.h"

#include <algorithm>

namespace vd {

namespace {
std::string of(long long char_id) { return " of character " + std::to_string(char_id); }
}  // namespace

const char* const Inventory::EQUIPMENT_SLOTS[9] = {"weapon_slot", "helmet_slot", "chest_slot",
                                                   "legs_slot",   "boots_slot",  "gloves_slot",
                                                   "ring1_slot",  "ring2_slot",  "amulet_slot"};

Inventory::Inventory(InventoryStore& store, const ItemCatalogue& items, SaveWriter& writer)
    : store_(store), items_(items), writer_(writer) {
    _refill_ids();  // ready before the first loot
}

std::optional<std::string> Inventory::slot_for_type(const std::string& t) {
    // Several weapon types share weapon_slot and every ring type starts at ring1_slot; any type
    // not listed cannot be equipped.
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

void Inventory::load(long long char_id, std::optional<Bag> queued) {
    // A bag that is passed in is taken as it is, and the store is not read.
    if (queued) {
        bags_[char_id] = std::move(*queued);
        return;
    }
    Bag bag;
    bag.rows = store_.items(char_id);
    bag.equipped = store_.equipped(char_id);
    bags_[char_id] = std::move(bag);
}

Bag* Inventory::bag(long long char_id) {
    auto it = bags_.find(char_id);
    return it == bags_.end() ? nullptr : &it->second;
}

const Bag* Inventory::_bag(long long char_id) const {
    auto it = bags_.find(char_id);
    return it == bags_.end() ? nullptr : &it->second;
}

void Inventory::_refill_ids() {
    // Nothing is posted while the pool needs no refill. The reservation runs on the writer with
    // its own InventoryStore, and the ids go to the pool only in the completion step.
    if (!ids_->wants_refill()) return;
    auto reserved = std::make_shared<std::vector<long long>>();
    writer_.post(
        "a reservation of item ids",
        [reserved](Database& db) { *reserved = InventoryStore(db).reserve_ids(ItemIdPool::BLOCK); },
        [pool = ids_, reserved] { pool->add(*reserved); });
}

long long Inventory::new_item_id() {
    std::optional<long long> id = ids_->take();
    if (!id) {
        // The writer has not reserved any yet (or the database was away): reserve here, once.
        ids_->add(store_.reserve_ids(ItemIdPool::BLOCK));
        id = ids_->take();
    }
    // Runs after every take, so the pool is topped up in the background whenever it wants a
    // refill.
    _refill_ids();
    return *id;
}

void Inventory::persist(long long char_id, const std::string& what, SaveWriter::Job job) {
    const Bag* bag = _bag(char_id);
    // A character without a loaded bag is saved as an empty Bag; the label names the change and
    // the character.
    writer_.save_bag(char_id, bag ? *bag : Bag{}, what + of(char_id), std::move(job));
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
    // Durability the row does not have is sent as null.
    r["current_durability"] = row.current_durability ? Json(*row.current_durability) : Json(nullptr);
    r["max_durability"] = row.max_durability ? Json(*row.max_durability) : Json(nullptr);
    // Without a definition the record has no item_type, and its seed_data holds only the item id
    // as the name.
    r["seed_data"] = def ? def->seed_data : Json{{"name", row.item_id}};
    return r;
}

Json Inventory::inventory_data(long long char_id) const {
    static const Bag empty;
    const Bag* found = _bag(char_id);
    const Bag& bag = found ? *found : empty;
    Json items = Json::array();
    // Rows come in slot order, each marked equipped when some slot holds its id.
    for (const InventoryRow& row : bag.by_slot()) items.push_back(item_record(row, bag.equipped_slot_of(row.id).has_value()));
    Json slots = Json::object();
    // All nine slots are listed, null where nothing is worn.
    for (const char* slot : EQUIPMENT_SLOTS) {
        auto it = bag.equipped.find(slot);
        slots[slot] = it == bag.equipped.end() ? Json(nullptr) : Json(it->second);
    }
    return Json{{"items", std::move(items)}, {"equipped", std::move(slots)}};
}

InventoryError Inventory::move_item(long long char_id, long long item_id, long long new_slot) {
    if (new_slot < 0 || new_slot >= InventoryStore::BAG_SLOTS) return "Invalid slot position";
    Bag* bag = this->bag(char_id);
    InventoryRow* item = bag ? bag->find(item_id) : nullptr;
    if (!item) return "Item not found";
    const int target = static_cast<int>(new_slot);
    const int from = item->slot_position;
    // A move onto the item's own slot succeeds without saving anything.
    if (from == target) return std::nullopt;
    long long other_id = 0;
    // An item already in the target slot takes the moved item's old slot: moving slot 3 onto an
    // occupied slot 7 puts the other item in 3.
    if (InventoryRow* other = bag->at_slot(target)) {
        other->slot_position = from;
        other_id = other->id;
    }
    item->slot_position = target;
    // The bag in memory is already changed; the job makes the same swap in the store.
    persist(char_id, "a move in the bag", [item_id, other_id, from, target](Database& db) {
        InventoryStore store(db);
        if (other_id) {
            store.set_slot(item_id, -1);  // frees the slot for the swap
            store.set_slot(other_id, from);
        }
        store.set_slot(item_id, target);
    });
    return std::nullopt;
}

InventoryError Inventory::equip_item(long long char_id, long long item_id, const Json& stats) {
    Bag* bag = this->bag(char_id);
    const InventoryRow* item = bag ? bag->find(item_id) : nullptr;
    if (!item) return "Item not found";
    const ItemDef* def = items_.find(item->item_id);
    if (!def) return "Unknown item";
    auto slot = slot_for_type(def->item_type);
    if (!slot) return "This item cannot be equipped";
    if (bag->equipped_slot_of(item_id)) return "Item is already equipped";
    // Each numeric requirement is compared with the same key in stats, taken as 0 when absent, and
    // the first shortfall refuses with its key and value; requirements that are not numbers are
    // ignored.
    const Json requirements = object_or_empty(def->seed_data, "requirements");
    for (auto it = requirements.begin(); it != requirements.end(); ++it) {
        if (!it.value().is_number()) continue;
        if (number_or(stats, it.key().c_str(), 0) < it.value().get<double>())
            return "Requirement not met: " + it.key() + " " + to_display(it.value());
    }
    // A second ring goes to ring2_slot when only ring1_slot is taken; with both taken it goes to
    // ring1_slot.
    if (*slot == "ring1_slot" && bag->equipped.count("ring1_slot") && !bag->equipped.count("ring2_slot")) slot = "ring2_slot";
    // Whatever item was in the slot loses its entry here, but its row stays in the bag.
    bag->equipped[*slot] = item_id;
    persist(char_id, "an equipment change", [char_id, slot = *slot, item_id](Database& db) {
        InventoryStore(db).equip(char_id, slot, item_id);
    });
    return std::nullopt;
}

InventoryError Inventory::unequip_item(long long char_id, long long item_id) {
    Bag* bag = this->bag(char_id);
    if (!bag || !bag->find(item_id)) return "Item not found";
    auto slot = bag->equipped_slot_of(item_id);
    if (!slot) return "Item is not equipped";
    bag->equipped.erase(*slot);
    persist(char_id, "an equipment change", [char_id, item_id](Database& db) { InventoryStore(db).unequip(char_id, item_id); });
    return std::nullopt;
}

InventoryError Inventory::drop_item(long long char_id, long long item_id) {
    Bag* bag = this->bag(char_id);
    if (!bag || !bag->find(item_id)) return "Item not found";
    bag->remove(item_id);
    // Its equipment entry goes with the row.
    persist(char_id, "a dropped item", [char_id, item_id](Database& db) { InventoryStore(db).remove(char_id, item_id); });
    return std::nullopt;
}

Inventory::Consumable Inventory::consumable(long long char_id, long long item_id) const {
    const Bag* bag = _bag(char_id);
    const InventoryRow* row = bag ? bag->find(item_id) : nullptr;
    if (!row) return {nullptr, "Item not found"};
    const ItemDef* def = items_.find(row->item_id);
    if (!def || def->item_type != "potion") return {nullptr, "This item cannot be used"};
    return {def, {}};
}

int Inventory::use_one(long long char_id, long long item_id) {
    Bag* bag = this->bag(char_id);
    InventoryRow* row = bag ? bag->find(item_id) : nullptr;
    if (!row) return 0;
    // Returns what is left: a stack of 3 leaves 2, and a single item leaves 0 and its row is
    // removed. 0 also means the item was not found.
    const int left = std::max(0, row->quantity - 1);
    if (left > 0)
        row->quantity = left;
    else
        bag->remove(item_id);
    persist(char_id, "a used item", [char_id, item_id, left](Database& db) {
        InventoryStore store(db);
        if (left > 0)
            store.set_quantity(item_id, left);
        else
            store.remove(char_id, item_id);
    });
    return left;
}

std::optional<Inventory::Placed> Inventory::_place(Bag& bag, long long char_id, const ItemDef& def, int quantity) {
    // The quantity is clamped to 1 through MAX_STACK, and a non-stackable item is always placed as
    // one.
    quantity = std::clamp(quantity, 1, ItemCatalogue::MAX_STACK);
    if (def.stackable) {
        // A stackable item joins the stack that find_stack returns for this item, quantity and
        // MAX_STACK; Placed holds the stack's row after the addition, marked not fresh.
        if (InventoryRow* stack = bag.find_stack(def.item_id, quantity, ItemCatalogue::MAX_STACK)) {
            stack->quantity += quantity;
            return Placed{*stack, false};
        }
    } else {
        quantity = 1;
    }
    auto slot = bag.first_free_slot();
    // With no stack to join and no free slot, nothing is placed.
    if (!slot) return std::nullopt;
    InventoryRow row;
    row.id = new_item_id();
    row.character_id = char_id;
    row.item_id = def.item_id;
    row.slot_position = *slot;
    row.quantity = quantity;
    // A new row starts at full durability.
    row.max_durability = def.max_durability;
    row.current_durability = def.max_durability;
    bag.rows.push_back(row);
    return Placed{row, true};
}

std::optional<Json> Inventory::add_item(long long char_id, const std::string& item_id, int quantity) {
    const ItemDef* def = items_.find(item_id);
    Bag* bag = this->bag(char_id);
    if (!def || !bag) return std::nullopt;
    auto placed = _place(*bag, char_id, *def, quantity);
    if (!placed) return std::nullopt;
    // A fresh row is inserted, while a grown stack only has its quantity updated.
    persist(char_id, "loot", [row = placed->row, fresh = placed->fresh](Database& db) {
        InventoryStore store(db);
        if (fresh)
            store.insert(row);
        else
            store.set_quantity(row.id, row.quantity);
    });
    // Returns the placed row's record with is_equipped false, or nullopt for an unknown item, an
    // unloaded bag or a full bag.
    return item_record(placed->row, false);
}

void Inventory::give_starting_items(long long char_id) {
    // Writes straight to the store, not through the writer, all committed together at the end; the
    // bag here is local and is not kept in bags_.
    Database::Transaction tx(store_.db());
    Bag bag;
    for (const StartingItem& start : items_.starting_items()) {
        const ItemDef* def = items_.find(start.item_id);
        if (!def) continue;
        // Starting items the catalogue does not know, or that find no room, are skipped.
        auto placed = _place(bag, char_id, *def, start.quantity);
        if (!placed) continue;
        if (placed->fresh)
            store_.insert(placed->row);
        else
            store_.set_quantity(placed->row.id, placed->row.quantity);
        if (!start.equip) continue;
        // Equipped by type alone, so a starting ring always goes to ring1_slot.
        if (auto slot = slot_for_type(def->item_type)) store_.equip(char_id, *slot, placed->row.id);
    }
    tx.commit();
}

EquipmentStats Inventory::equipment_stats(long long char_id) const {
    EquipmentStats out;
    const Bag* bag = _bag(char_id);
    if (!bag) return out;
    for (const auto& [slot, inventory_item_id] : bag->equipped) {
        // A slot that points at a missing row or definition adds nothing.
        const InventoryRow* row = bag->find(inventory_item_id);
        if (!row) continue;
        const ItemDef* def = items_.find(row->item_id);
        if (!def) continue;
        const Json stats = object_or_empty(def->seed_data, "stats");
        out.add_item(stats);
        // Every worn item's stats add to the totals, but only the weapon slot also sets reach (100
        // by default, never below 0) and damage.
        if (slot != "weapon_slot") continue;
        out.weapon.attack_range = std::max(0.0, number_or(stats, "attack_range", 100));
        out.weapon.damage = number_or(stats, "damage", 0);
        out.weapon.item_id = row->item_id;
    }
    return out;
}

}  // namespace vd
