/*
 * Keeps one route per action and runs its handler only when that route has a handler and, if it
 * names a feature, the given server features include it.
 */
#include "network/message_routes.h"

#include "network/server_features.h"

namespace vd {

void MessageRoutes::add(const std::string& action, Handler handler, std::string_view feature) {
    routes_[action] = Route{std::move(handler), std::string(feature)};
}

bool MessageRoutes::dispatch(const std::string& action, const Json& message, const ServerFeatures& features) const {
    const auto found = routes_.find(action);
    if (found == routes_.end() || !found->second.handler) return false;
    // An empty feature string leaves the route open whatever the server announced.
    if (!found->second.feature.empty() && !features.has(found->second.feature)) return false;
    found->second.handler(message);
    return true;
}

}  // namespace vd
