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

// One purchase or sale as it is written: a bag row changed (a new row, or an existing one set to a
// new quantity, 0 removing it) and the character's gold after the trade.
struct TradeWrite {
    long long character_id = 0;
    long long gold = 0;
    std::optional<InventoryRow> new_row;  // a purchase onto a free slot
    long long changed_row = 0;            // otherwise: the row whose quantity becomes `quantity`
    int quantity = 0;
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

    // Inserts the row with its own id when it has one (reserved by reserve_ids), or a new one;
    // returns the id.
    long long insert(const InventoryRow& row);
    // Takes `count` ids from the counter inserts use: no insert, here or on another server, gives
    // them out afterwards. Run it inside a transaction.
    std::vector<long long> reserve_ids(int count);
    void set_quantity(long long inventory_item_id, int quantity);
    void set_slot(long long inventory_item_id, int slot);
    // Puts the item in a slot, taking out whatever was worn there.
    void equip(long long character_id, const std::string& slot, long long inventory_item_id);
    void unequip(long long character_id, long long inventory_item_id);
    void remove(long long character_id, long long inventory_item_id);
    // Writes a trade in one transaction: the bag row and the gold change together or not at all.
    // Returns the id of the row written (the new one for a purchase onto a free slot). Throws DbError
    // (nothing changed) when a write fails or the character is gone.
    long long apply_trade(const TradeWrite& trade);

    Database& db() { return db_; }

private:
    Database& db_;
};

}  // namespace vd
