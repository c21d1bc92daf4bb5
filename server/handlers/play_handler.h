#pragma once
// Requests of a character in the world: position reports, attacks, the map state, loot, and the
// inventory requests.
#include "server/core/server_context.h"

namespace vd {

class PlayHandler {
public:
    explicit PlayHandler(ServerContext& ctx) : ctx_(ctx) {}

    // Handles one in-world request; false when the action is not one of them.
    bool handle(const std::string& action, const SessionPtr& session, OnlinePlayer& player, const Json& data);

    static bool is_play_action(const std::string& action);

private:
    void _inventory_reply(const SessionPtr& session, OnlinePlayer& player, const char* action, const Json& data,
                          const InventoryError& error, bool equipment_may_change);

    ServerContext& ctx_;
};

}  // namespace vd
