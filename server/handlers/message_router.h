#pragma once
// Turns one received line into a request and hands it to its handler through the action table,
// after the checks every request goes through: a JSON object with an "action", logged in, an
// addition only for a connection that opted in to it, and the account's own character.
#include "server/core/server_context.h"
#include "server/handlers/account_handler.h"
#include "server/handlers/action_table.h"
#include "server/handlers/character_handler.h"
#include "server/handlers/item_use_handler.h"
#include "server/handlers/chat_handler.h"
#include "server/handlers/inventory_handler.h"
#include "server/handlers/play_handler.h"
#include "server/handlers/shop_handler.h"
#include "server/handlers/travel_handler.h"
#include "server/net/limit_log.h"

#include <string>

namespace vd {

class MessageRouter {
public:
    // Also takes what the other servers of the database ask of this one.
    MessageRouter(ServerContext& ctx, std::set<std::string> hair_styles);

    void handle_line(const SessionPtr& session, const std::string& line);
    // A connection has closed: its character leaves the world and its account is free again.
    void handle_closed(const SessionPtr& session);

private:
    // The connection's "client_features" line: what it opted in to, and then its current state.
    void _opt_in(const SessionPtr& session, const Json& message);
    void _dispatch(const SessionPtr& session, const std::string& action, const Json& message, const Json& data);

    ServerContext& ctx_;
    AccountHandler accounts_;
    CharacterHandler characters_;
    PlayHandler play_;
    InventoryHandler inventory_;
    ItemUseHandler items_;
    ChatHandler chat_;
    TravelHandler travel_;
    ShopHandler shop_;
    ActionTable table_;
    LimitLog limits_{&ServerContext::now};
};

}  // namespace vd
