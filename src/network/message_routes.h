#pragma once
// Server messages routed by their action: each part of the world registers the actions it handles,
// with the protocol addition that gates the route when there is one (a route of an addition the server
// did not announce is not taken, and the message goes on as unknown).
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/json_util.h"

namespace vd {

class ServerFeatures;

class MessageRoutes {
public:
    using Handler = std::function<void(const Json& message)>;

    // Routes `action` to `handler`; with `feature`, only while the server speaks that addition.
    // A second route for the same action replaces the first.
    void add(const std::string& action, Handler handler, std::string_view feature = {});
    // Handles the message when a route for `action` is open; false when none is.
    bool dispatch(const std::string& action, const Json& message, const ServerFeatures& features) const;
    bool has(const std::string& action) const { return routes_.count(action) != 0; }

private:
    struct Route {
        Handler handler;
        std::string feature;
    };
    std::unordered_map<std::string, Route> routes_;
};

}  // namespace vd
