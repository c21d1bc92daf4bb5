#pragma once
// The "shop" addition: talking to the people of a map and trading with its merchants. Only
// connections that opted in to "shop" may ask; the router answers others as it answers any unknown
// action. Every refusal is a "shop_refused" failure report.
#include "server/core/server_context.h"
#include "server/handlers/action_table.h"
#include "server/db/inventory_store.h"
#include "server/world/shop.h"

#include <string>

namespace vd {

class ShopHandler {
public:
    static constexpr const char* FEATURE = "shop";

    explicit ShopHandler(ServerContext& ctx) : ctx_(ctx), shop_(ctx.inventory) {}

    void add_routes(ActionTable& table);
    void handle(const std::string& action, const SessionPtr& session, OnlinePlayer& player, const Json& data);

private:
    // The NPC the request names when the player may deal with it now, or the refusal.
    const ServerNpc* _counterpart(const SessionPtr& session, const OnlinePlayer& player, const Json& data);
    void _talk(const SessionPtr& session, const ServerNpc& npc);
    void _trade(const std::string& action, const SessionPtr& session, OnlinePlayer& player, const ServerNpc& npc,
                const Json& data);

    ServerContext& ctx_;
    Shop shop_;
};

}  // namespace vd
