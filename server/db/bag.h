#pragma once
// The bag and worn equipment of one character in play, held in memory: the event loop answers from
// here at once, and the save writer makes each change durable in order.
#include "server/db/inventory_store.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vd {

struct Bag {
    std::vector<InventoryRow> rows;
    std::map<std::string, long long> equipped;  // equipment slot key -> inventory item id

    InventoryRow* find(long long inventory_item_id);
    const InventoryRow* find(long long inventory_item_id) const;
    InventoryRow* at_slot(int slot);
    // The lowest-slot stack of that kind with room for `quantity` more without passing `max_stack`.
    InventoryRow* find_stack(const std::string& item_id, int quantity, int max_stack);
    std::optional<int> first_free_slot() const;
    std::optional<std::string> equipped_slot_of(long long inventory_item_id) const;
    // Takes the item out, and off whatever slot wore it.
    void remove(long long inventory_item_id);
    // The rows in slot order, as the client lists them.
    std::vector<InventoryRow> by_slot() const;
};

}  // namespace vd
