#pragma once
// The bag requests of a character in the world: the inventory, moves, equipping, taking off and
// dropping. Each is answered from the bag in play; its write is queued on the save writer.
#include "server/core/server_context.h"
#include "server/handlers/action_table.h"

namespace vd {

class InventoryHandler {
public:
    explicit InventoryHandler(ServerContext& ctx) : ctx_(ctx) {}

    void add_routes(ActionTable& table);

private:
    // The change a request names, on the item of its "inventory_item_id".
    using Change = std::function<InventoryError(OnlinePlayer& player, long long item, const Json& data, Json& reply)>;
    // Routes an item request: checks its item id, makes the change, and answers with `reply_action`
    // (or the refusal); worn items are read again when `equipment_may_change`.
    void _add_item_route(ActionTable& table, const char* action, const char* reply_action, bool equipment_may_change,
                         Change change);

    ServerContext& ctx_;
};

}  // namespace vd
