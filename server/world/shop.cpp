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
    return limit == 1 ? "You can trade only one of these at a time"
                      : "Quantity must be a whole number from 1 to " + std::to_string(limit);
}

}  // namespace

long long Shop::sell_price(const ItemDef& item) {
    return std::max(1LL, integer_or(item.seed_data, "value", 0) / 4);
}

std::optional<int> Shop::quantity_of(const Json& data, int limit) {
    const Json* field = find_field(data, "quantity");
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
    const long long cost = entry->price * *quantity;
    if (cost > gold) return refused("Not enough gold", gold);

    TradeWrite trade;
    trade.character_id = char_id;
    trade.gold = gold - cost;
    InventoryRow row;
    if (auto stack = item.stackable ? store_.find_stack(char_id, item.item_id, *quantity, limit) : std::nullopt) {
        row = *stack;
        row.quantity += *quantity;
        trade.changed_row = row.id;
        trade.quantity = row.quantity;
    } else {
        const std::optional<int> slot = store_.first_free_slot(char_id);
        if (!slot) return refused("Your bag is full", gold);
        row.character_id = char_id;
        row.item_id = item.item_id;
        row.slot_position = *slot;
        row.quantity = *quantity;
        row.max_durability = item.max_durability;
        row.current_durability = item.max_durability;
        trade.new_row = row;
    }
    row.id = store_.apply_trade(trade);

    Outcome out;
    out.gold = trade.gold;
    out.data["item"] = inventory_.item_record(row, false);
    out.data["gold"] = out.gold;
    return out;
}

Shop::Outcome Shop::sell(long long char_id, long long gold, const ServerNpc& npc, const Json& data) {
    if (!npc.trades()) return refused(npc.place.name + " does not trade", gold);
    const auto item_id = get_integer(data, "inventory_item_id");
    const std::optional<InventoryRow> row = item_id ? store_.find(char_id, *item_id) : std::nullopt;
    if (!row) return refused("You do not have that item", gold);
    if (store_.equipped_slot_of(char_id, row->id)) return refused("Unequip it first", gold);
    const ItemDef* item = inventory_.catalogue().find(row->item_id);
    if (!item) return refused(npc.place.name + " does not buy that", gold);
    const int limit = NpcDirectory::stack_limit(*item);
    const std::optional<int> quantity = quantity_of(data, limit);
    if (!quantity) return refused(quantity_refusal(limit), gold);
    if (*quantity > row->quantity) return refused("You have only " + std::to_string(row->quantity) + " of these", gold);
    const long long pay = sell_price(*item) * *quantity;
    if (gold + pay > MAX_GOLD) return refused("You cannot carry more gold", gold);

    TradeWrite trade;
    trade.character_id = char_id;
    trade.gold = gold + pay;
    trade.changed_row = row->id;
    trade.quantity = row->quantity - *quantity;
    store_.apply_trade(trade);

    Outcome out;
    out.gold = trade.gold;
    out.data["inventory_item_id"] = row->id;
    out.data["quantity_left"] = trade.quantity;
    out.data["gold"] = out.gold;
    return out;
}

}  // namespace vd
