#pragma once
// "use_item": a character drinks a potion from its bag. Only connections that opted in to the
// "potions" addition may ask; the router answers others as it answers any unknown action.
#include "server/core/server_context.h"
#include "server/handlers/action_table.h"

namespace vd {

class ItemUseHandler {
public:
    static constexpr const char* FEATURE = "potions";

    explicit ItemUseHandler(ServerContext& ctx) : ctx_(ctx) {}

    void add_routes(ActionTable& table);
    void handle_use_item(const SessionPtr& session, OnlinePlayer& player, const Json& data);

private:
    ServerContext& ctx_;
};

}  // namespace vd
