#pragma once
// The trade rules of a merchant: what a purchase costs, what a sale pays, and when either is refused.
// An accepted trade changes the bag in play at once and is queued on the save writer as one job, one
// transaction (InventoryStore::apply_trade: the bag row and the gold together); the caller sets the
// character's gold in play to the outcome's.
#include "common/json_util.h"
#include "server/db/inventory_store.h"
#include "server/world/inventory.h"
#include "server/world/npc_directory.h"

#include <optional>
#include <string>

namespace vd {

class Shop {
public:
    static constexpr long long MAX_GOLD = 1'000'000'000;  // no character carries more

    explicit Shop(Inventory& inventory) : inventory_(inventory) {}

    struct Outcome {
        std::optional<std::string> refusal;  // set: nothing changed
        long long gold = 0;                  // the character's gold afterwards
        Json data = Json::object();          // the "shop_bought" or "shop_sold" data
    };

    // "shop_buy" data {"item_id", "quantity"} from a character with `gold`.
    Outcome buy(long long char_id, long long gold, const ServerNpc& npc, const Json& data);
    // "shop_sell" data {"inventory_item_id", "quantity"}.
    Outcome sell(long long char_id, long long gold, const ServerNpc& npc, const Json& data);

    // What a merchant pays for one piece: a quarter of the catalogue value, at least 1 gold.
    static long long sell_price(const ItemDef& item);

private:
    // The request's quantity (1 when absent), or nothing when it is not a whole number in 1..limit.
    static std::optional<int> quantity_of(const Json& data, int limit);

    // Changes the bag in play as the trade says and queues its write.
    void _apply(const TradeWrite& trade, const char* what);

    Inventory& inventory_;
};

}  // namespace vd
