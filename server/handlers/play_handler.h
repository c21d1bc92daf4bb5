#pragma once
// Requests of a character in the world: position reports, attacks, the map state and loot.
#include "server/core/server_context.h"
#include "server/handlers/action_table.h"

namespace vd {

class PlayHandler {
public:
    explicit PlayHandler(ServerContext& ctx) : ctx_(ctx) {}

    void add_routes(ActionTable& table);

private:
    ServerContext& ctx_;
};

}  // namespace vd
