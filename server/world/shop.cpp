/*
 * Carries out a merchant's buy and sell requests for one character. Each request runs its checks
 * in order and stops at the first that fails, returning a refusal with the gold unchanged. A
 * request that passes every check becomes a TradeWrite. _apply changes the bag in play with it,
 * then queues the same write through inventory_.persist. The returned Outcome holds the new gold
 * and the reply data.
 */
#include "server/world/shop.h"

#include <algorithm>

namespace vd {

namespace {

Shop::Outcome refused(std::string reason, long long gold) {
    Shop::Outcome out;
    out.refusal = std::move(reason);
    out.gold = gold;
    return out;
}

std::string quantity_refusal(int limit) {
    // A limit of 1 gets its own wording, since a range from 1 to 1 would read oddly.
    return limit == 1 ? "You can trade only one of these at a time"
                      : "Quantity must be a whole number from 1 to " + std::to_string(limit);
}

}  // namespace

long long Shop::sell_price(const ItemDef& item) {
    // Integer division rounds down: a value of 10 pays 2, and a value of 3 (or no value) gives 0,
    // which is raised to 1.
    return std::max(1LL, integer_or(item.seed_data, "value", 0) / 4);
}

std::optional<int> Shop::quantity_of(const Json& data, int limit) {
    const Json* field = find_field(data, "quantity");
    // Only a missing field means 1; a field that is present but not an accepted integer is refused
    // rather than defaulted.
    if (!field) return 1;
    const auto quantity = get_integer(data, "quantity");
    if (!quantity || *quantity < 1 || *quantity > limit) return std::nullopt;
    return static_cast<int>(*quantity);
}

Shop::Outcome Shop::buy(long long char_id, long long gold, const ServerNpc& npc, const Json& data) {
    if (!npc.trades()) return refused(npc.place.name + " does not trade", gold);
    const StockEntry* entry = npc.sells(string_or(data, "item_id", ""));
    if (!entry) return refused(npc.place.name + " does not sell that", gold);
    const ItemDef& item = *entry->item;
    const int limit = NpcDirectory::stack_limit(item);
    const std::optional<int> quantity = quantity_of(data, limit);
    if (!quantity) return refused(quantity_refusal(limit), gold);
    // For example, a price of 25 for 4 pieces costs 100, so a character with 90 gold is refused
    // here before the bag is touched.
    const long long cost = entry->price * *quantity;
    if (cost > gold) return refused("Not enough gold", gold);

    Bag* bag = inventory_.bag(char_id);
    if (!bag) return refused("You are not in the world", gold);
    TradeWrite trade;
    trade.character_id = char_id;
    trade.gold = gold - cost;
    InventoryRow row;
    // Only stackable items try an existing row. The row is copied and raised to the new total; the
    // bag itself changes only later, in _apply.
    if (InventoryRow* stack = item.stackable ? bag->find_stack(item.item_id, *quantity, limit) : nullptr) {
        row = *stack;
        row.quantity += *quantity;
        trade.changed_row = row.id;
        trade.quantity = row.quantity;
    } else {
        const std::optional<int> slot = bag->first_free_slot();
        // Refused after the gold check, so a full bag still leaves gold and bag as they were.
        if (!slot) return refused("Your bag is full", gold);
        row.id = inventory_.new_item_id();
        row.character_id = char_id;
        row.item_id = item.item_id;
        row.slot_position = *slot;
        row.quantity = *quantity;
        row.max_durability = item.max_durability;
        row.current_durability = item.max_durability;
        trade.new_row = row;
    }
    _apply(trade, "a purchase");

    Outcome out;
    out.gold = trade.gold;
    out.data["item"] = inventory_.item_record(row, false);
    out.data["gold"] = out.gold;
    return out;
}

void Shop::_apply(const TradeWrite& trade, const char* what) {
    // Both callers reach here only after inventory_.bag gave a bag for this character.
    Bag& bag = *inventory_.bag(trade.character_id);
    if (trade.new_row) {
        bag.rows.push_back(*trade.new_row);
    } else if (trade.quantity > 0) {
        bag.find(trade.changed_row)->quantity = trade.quantity;
    } else {
        bag.remove(trade.changed_row);
    }
    // The lambda holds its own copy of the trade, so the queued job does not depend on the
    // caller's object.
    inventory_.persist(trade.character_id, what, [trade](Database& db) { InventoryStore(db).apply_trade(trade); });
}

Shop::Outcome Shop::sell(long long char_id, long long gold, const ServerNpc& npc, const Json& data) {
    if (!npc.trades()) return refused(npc.place.name + " does not trade", gold);
    const auto item_id = get_integer(data, "inventory_item_id");
    const Bag* bag = inventory_.bag(char_id);
    const InventoryRow* row = item_id && bag ? bag->find(*item_id) : nullptr;
    if (!row) return refused("You do not have that item", gold);
    // An equipped row cannot be sold.
    if (bag->equipped_slot_of(row->id)) return refused("Unequip it first", gold);
    const ItemDef* item = inventory_.catalogue().find(row->item_id);
    if (!item) return refused(npc.place.name + " does not buy that", gold);
    const int limit = NpcDirectory::stack_limit(*item);
    const std::optional<int> quantity = quantity_of(data, limit);
    if (!quantity) return refused(quantity_refusal(limit), gold);
    if (*quantity > row->quantity) return refused("You have only " + std::to_string(row->quantity) + " of these", gold);
    const long long pay = sell_price(*item) * *quantity;
    // With 999,999,990 gold, a sale paying 20 is refused, because 1,000,000,010 would pass
    // MAX_GOLD.
    if (gold + pay > MAX_GOLD) return refused("You cannot carry more gold", gold);

    TradeWrite trade;
    trade.character_id = char_id;
    trade.gold = gold + pay;
    trade.changed_row = row->id;
    trade.quantity = row->quantity - *quantity;
    _apply(trade, "a sale");

    Outcome out;
    out.gold = trade.gold;
    out.data["inventory_item_id"] = trade.changed_row;
    out.data["quantity_left"] = trade.quantity;
    out.data["gold"] = out.gold;
    return out;
}

}  // namespace vd
