#pragma once
// The "use_portal" request of a character in the world (the "travel" addition): through the portal
// its box touches to the partner portal's map, or "portal_refused" with the reason.
#include "server/core/server_context.h"
#include "server/handlers/action_table.h"

namespace vd {

class TravelHandler {
public:
    static constexpr const char* FEATURE = "travel";

    explicit TravelHandler(ServerContext& ctx) : ctx_(ctx) {}

    void add_routes(ActionTable& table);
    void handle(const SessionPtr& session, OnlinePlayer& player);

    // {"action": "portal_refused", "status": "error", "message": reason}
    static Json refused(const std::string& reason);

private:
    ServerContext& ctx_;
};

}  // namespace vd
