#include "server/db/bag.h"

#include <algorithm>

namespace vd {

InventoryRow* Bag::find(long long inventory_item_id) {
    auto it = std::find_if(rows.begin(), rows.end(), [&](const InventoryRow& r) { return r.id == inventory_item_id; });
    return it == rows.end() ? nullptr : &*it;
}

const InventoryRow* Bag::find(long long inventory_item_id) const {
    return const_cast<Bag*>(this)->find(inventory_item_id);
}

InventoryRow* Bag::at_slot(int slot) {
    auto it = std::find_if(rows.begin(), rows.end(), [&](const InventoryRow& r) { return r.slot_position == slot; });
    return it == rows.end() ? nullptr : &*it;
}

InventoryRow* Bag::find_stack(const std::string& item_id, int quantity, int max_stack) {
    InventoryRow* best = nullptr;
    for (InventoryRow& r : rows)
        if (r.item_id == item_id && r.quantity + quantity <= max_stack && (!best || r.slot_position < best->slot_position))
            best = &r;
    return best;
}

std::optional<int> Bag::first_free_slot() const {
    std::vector<bool> taken(InventoryStore::BAG_SLOTS, false);
    for (const InventoryRow& r : rows)
        if (r.slot_position >= 0 && r.slot_position < InventoryStore::BAG_SLOTS) taken[r.slot_position] = true;
    for (int slot = 0; slot < InventoryStore::BAG_SLOTS; ++slot)
        if (!taken[slot]) return slot;
    return std::nullopt;
}

std::optional<std::string> Bag::equipped_slot_of(long long inventory_item_id) const {
    for (const auto& [slot, id] : equipped)
        if (id == inventory_item_id) return slot;
    return std::nullopt;
}

void Bag::remove(long long inventory_item_id) {
    std::erase_if(rows, [&](const InventoryRow& r) { return r.id == inventory_item_id; });
    std::erase_if(equipped, [&](const auto& entry) { return entry.second == inventory_item_id; });
}

std::vector<InventoryRow> Bag::by_slot() const {
    std::vector<InventoryRow> out = rows;
    std::stable_sort(out.begin(), out.end(),
                     [](const InventoryRow& a, const InventoryRow& b) { return a.slot_position < b.slot_position; });
    return out;
}

}  // namespace vd
