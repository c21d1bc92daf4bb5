#include "server/db/inventory_store.h"

namespace vd {

namespace {

constexpr const char* COLUMNS = "id, character_id, item_id, slot_position, quantity, current_durability, max_durability";

InventoryRow read_row(const Statement& st) {
    InventoryRow row;
    row.id = st.column_int(0);
    row.character_id = st.column_int(1);
    row.item_id = st.column_text(2);
    row.slot_position = static_cast<int>(st.column_int(3));
    row.quantity = static_cast<int>(st.column_int(4));
    if (!st.column_is_null(5)) row.current_durability = st.column_double(5);
    if (!st.column_is_null(6)) row.max_durability = st.column_double(6);
    return row;
}

std::optional<InventoryRow> one(Statement& st) {
    if (!st.step()) return std::nullopt;
    return read_row(st);
}

}  // namespace

std::vector<InventoryRow> InventoryStore::items(long long character_id) {
    auto st = db_.prepare(std::string("SELECT ") + COLUMNS +
                          " FROM inventory_items WHERE character_id = ?1 ORDER BY slot_position");
    st.bind(1, character_id);
    std::vector<InventoryRow> rows;
    while (st.step()) rows.push_back(read_row(st));
    return rows;
}

std::optional<InventoryRow> InventoryStore::find(long long character_id, long long inventory_item_id) {
    auto st = db_.prepare(std::string("SELECT ") + COLUMNS + " FROM inventory_items WHERE id = ?1 AND character_id = ?2");
    st.bind(1, inventory_item_id).bind(2, character_id);
    return one(st);
}

std::optional<InventoryRow> InventoryStore::at_slot(long long character_id, int slot) {
    auto st = db_.prepare(std::string("SELECT ") + COLUMNS +
                          " FROM inventory_items WHERE character_id = ?1 AND slot_position = ?2");
    st.bind(1, character_id).bind(2, slot);
    return one(st);
}

std::optional<InventoryRow> InventoryStore::find_stack(long long character_id, const std::string& item_id, int quantity,
                                                       int max_stack) {
    auto st = db_.prepare(std::string("SELECT ") + COLUMNS +
                          " FROM inventory_items WHERE character_id = ?1 AND item_id = ?2 AND quantity + ?3 <= ?4 "
                          "ORDER BY slot_position LIMIT 1");
    st.bind(1, character_id).bind(2, item_id).bind(3, quantity).bind(4, max_stack);
    return one(st);
}

std::optional<int> InventoryStore::first_free_slot(long long character_id) {
    auto st = db_.prepare("SELECT slot_position FROM inventory_items WHERE character_id = ?1 ORDER BY slot_position");
    st.bind(1, character_id);
    int expected = 0;
    while (st.step()) {
        const auto slot = st.column_int(0);
        if (slot > expected) break;
        if (slot == expected) ++expected;
    }
    if (expected >= BAG_SLOTS) return std::nullopt;
    return expected;
}

std::map<std::string, long long> InventoryStore::equipped(long long character_id) {
    auto st = db_.prepare("SELECT slot, inventory_item_id FROM equipment WHERE character_id = ?1");
    st.bind(1, character_id);
    std::map<std::string, long long> slots;
    while (st.step()) slots[st.column_text(0)] = st.column_int(1);
    return slots;
}

std::optional<std::string> InventoryStore::equipped_slot_of(long long character_id, long long inventory_item_id) {
    auto st = db_.prepare("SELECT slot FROM equipment WHERE character_id = ?1 AND inventory_item_id = ?2");
    st.bind(1, character_id).bind(2, inventory_item_id);
    if (!st.step()) return std::nullopt;
    return st.column_text(0);
}

long long InventoryStore::insert(const InventoryRow& row) {
    auto st = db_.prepare(
        "INSERT INTO inventory_items (character_id, item_id, slot_position, quantity, current_durability, "
        "max_durability) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    st.bind(1, row.character_id).bind(2, row.item_id).bind(3, row.slot_position).bind(4, row.quantity);
    if (row.current_durability) st.bind(5, *row.current_durability); else st.bind_null(5);
    if (row.max_durability) st.bind(6, *row.max_durability); else st.bind_null(6);
    st.run();
    return db_.last_insert_id();
}

void InventoryStore::set_quantity(long long inventory_item_id, int quantity) {
    auto st = db_.prepare("UPDATE inventory_items SET quantity = ?1 WHERE id = ?2");
    st.bind(1, quantity).bind(2, inventory_item_id);
    st.run();
}

void InventoryStore::set_slot(long long inventory_item_id, int slot) {
    auto st = db_.prepare("UPDATE inventory_items SET slot_position = ?1 WHERE id = ?2");
    st.bind(1, slot).bind(2, inventory_item_id);
    st.run();
}

void InventoryStore::equip(long long character_id, const std::string& slot, long long inventory_item_id) {
    auto st = db_.prepare(
        "INSERT INTO equipment (character_id, slot, inventory_item_id) VALUES (?1, ?2, ?3) "
        "ON CONFLICT (character_id, slot) DO UPDATE SET inventory_item_id = excluded.inventory_item_id");
    st.bind(1, character_id).bind(2, slot).bind(3, inventory_item_id);
    st.run();
}

void InventoryStore::unequip(long long character_id, long long inventory_item_id) {
    auto st = db_.prepare("DELETE FROM equipment WHERE character_id = ?1 AND inventory_item_id = ?2");
    st.bind(1, character_id).bind(2, inventory_item_id);
    st.run();
}

void InventoryStore::remove(long long character_id, long long inventory_item_id) {
    auto st = db_.prepare("DELETE FROM inventory_items WHERE id = ?1 AND character_id = ?2");
    st.bind(1, inventory_item_id).bind(2, character_id);
    st.run();
}

}  // namespace vd
