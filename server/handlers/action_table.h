#pragma once
// The router's table: each request action names its handler, what must be in place before it runs
// (nothing, a logged-in account, or a character in the world) and the addition that gates it. Each
// part of the server (accounts, characters, world, inventory, chat, travel, shop) adds its own.
//
//   table.add("chat", {ActionTable::Needs::character, "chat", [this](const Request& r) { ... }});
#include "common/json_util.h"
#include "server/net/session.h"

#include <functional>
#include <string>
#include <unordered_map>

namespace vd {

struct OnlinePlayer;

// One request as its handler gets it: `player` is set for the actions that need a character.
struct Request {
    const SessionPtr& session;
    const Json& message;
    const Json& data;
    OnlinePlayer* player = nullptr;
};

class ActionTable {
public:
    enum class Needs { nothing, account, character };
    using Handler = std::function<void(const Request&)>;
    // Whether the request queues a write of play (refused while the writer is too far behind).
    enum class Writes { no, yes };
    struct Route {
        Route(Needs needs, const char* feature, Handler handler, Writes writes = Writes::no)
            : needs(needs), feature(feature), handler(std::move(handler)), writes(writes == Writes::yes) {}
        Needs needs;
        // The addition a connection must have opted in to; null for the base protocol.
        const char* feature;
        Handler handler;
        bool writes;
    };

    // Each action once: a second registration of the same name is a programming error (throws).
    void add(const std::string& action, Route route);
    // The route of the action; null when the server has none.
    const Route* find(const std::string& action) const;

private:
    std::unordered_map<std::string, Route> routes_;
};

}  // namespace vd
