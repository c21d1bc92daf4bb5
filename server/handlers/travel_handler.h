#pragma once
// The "use_portal" request of a character in the world (the "travel" addition): through the portal
// its box touches to the partner portal's map, or "portal_refused" with the reason.
#include "server/core/server_context.h"

namespace vd {

class TravelHandler {
public:
    explicit TravelHandler(ServerContext& ctx) : ctx_(ctx) {}

    void handle(const SessionPtr& session, OnlinePlayer& player);

    // {"action": "portal_refused", "status": "error", "message": reason}
    static Json refused(const std::string& reason);

private:
    ServerContext& ctx_;
};

}  // namespace vd
