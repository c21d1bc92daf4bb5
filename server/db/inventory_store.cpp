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
    // PostgreSQL takes no NULL for an id it would give: the column is left out instead.
    auto st = db_.prepare(row.id > 0 ? "INSERT INTO inventory_items (character_id, item_id, slot_position, quantity, "
                                       "current_durability, max_durability, id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"
                                     : "INSERT INTO inventory_items (character_id, item_id, slot_position, quantity, "
                                       "current_durability, max_durability) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    st.bind(1, row.character_id).bind(2, row.item_id).bind(3, row.slot_position).bind(4, row.quantity);
    if (row.current_durability) st.bind(5, *row.current_durability); else st.bind_null(5);
    if (row.max_durability) st.bind(6, *row.max_durability); else st.bind_null(6);
    if (row.id > 0) st.bind(7, row.id);
    st.run();
    return row.id > 0 ? row.id : db_.last_insert_id();
}

std::vector<long long> InventoryStore::reserve_ids(int count) {
    std::vector<long long> ids;
    if (count <= 0) return ids;
    if (db_.is_postgresql()) {
        auto st = db_.prepare("SELECT nextval(pg_get_serial_sequence('inventory_items', 'id')) "
                              "FROM generate_series(1, ?1::integer)");
        st.bind(1, count);
        while (st.step()) ids.push_back(st.column_int(0));
        return ids;
    }
    // SQLite's AUTOINCREMENT counter: the next insert takes the larger of it and the highest id, plus one.
    Database::Transaction tx(db_);
    auto last = db_.prepare("SELECT MAX(COALESCE((SELECT seq FROM sqlite_sequence WHERE name = 'inventory_items'), 0), "
                            "COALESCE((SELECT MAX(id) FROM inventory_items), 0))");
    const long long from = last.step() ? last.column_int(0) + 1 : 1;
    db_.prepare("DELETE FROM sqlite_sequence WHERE name = 'inventory_items'").run();
    auto set = db_.prepare("INSERT INTO sqlite_sequence (name, seq) VALUES ('inventory_items', ?1)");
    set.bind(1, from + count - 1);
    set.run();
    tx.commit();
    for (long long id = from; id < from + count; ++id) ids.push_back(id);
    return ids;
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

long long InventoryStore::apply_trade(const TradeWrite& trade) {
    Database::Transaction tx(db_);
    long long row_id = trade.changed_row;
    if (trade.new_row) {
        row_id = insert(*trade.new_row);
    } else if (trade.quantity > 0) {
        set_quantity(trade.changed_row, trade.quantity);
        if (db_.changes() != 1) throw DbError("the traded item is gone");
    } else {
        remove(trade.character_id, trade.changed_row);
        if (db_.changes() != 1) throw DbError("the traded item is gone");
    }
    auto gold = db_.prepare("UPDATE characters SET gold = ?1 WHERE id = ?2");
    gold.bind(1, trade.gold).bind(2, trade.character_id);
    gold.run();
    if (db_.changes() != 1) throw DbError("the trading character is gone");
    tx.commit();
    return row_id;
}

}  // namespace vd
