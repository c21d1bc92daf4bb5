#pragma once
// The bag (60 slots) and the worn equipment of each character.
#include "server/db/database.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vd {

struct InventoryRow {
    long long id = 0;            // the inventory item id: never 0
    long long character_id = 0;
    std::string item_id;         // the catalogue kind
    int slot_position = 0;       // 0 to 59
    int quantity = 1;
    std::optional<double> current_durability;
    std::optional<double> max_durability;
};

class InventoryStore {
public:
    static constexpr int BAG_SLOTS = 60;

    explicit InventoryStore(Database& db) : db_(db) {}

    std::vector<InventoryRow> items(long long character_id);
    std::optional<InventoryRow> find(long long character_id, long long inventory_item_id);
    std::optional<InventoryRow> at_slot(long long character_id, int slot);
    // The lowest-slot stack of that kind with room for `quantity` more without passing `max_stack`.
    std::optional<InventoryRow> find_stack(long long character_id, const std::string& item_id, int quantity, int max_stack);
    std::optional<int> first_free_slot(long long character_id);
    // Equipment slot key ("weapon_slot", ...) to inventory item id.
    std::map<std::string, long long> equipped(long long character_id);
    std::optional<std::string> equipped_slot_of(long long character_id, long long inventory_item_id);

    long long insert(const InventoryRow& row);
    void set_quantity(long long inventory_item_id, int quantity);
    void set_slot(long long inventory_item_id, int slot);
    // Puts the item in a slot, taking out whatever was worn there.
    void equip(long long character_id, const std::string& slot, long long inventory_item_id);
    void unequip(long long character_id, long long inventory_item_id);
    void remove(long long character_id, long long inventory_item_id);

    Database& db() { return db_; }

private:
    Database& db_;
};

}  // namespace vd
