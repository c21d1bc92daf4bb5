#pragma once
// Everything a request handler may use, owned by GameServer. Used on the event-loop thread only,
// except the password hasher and the worker pool, which run the slow hashing.
#include "server/core/cluster.h"
#include "server/core/login_throttle.h"
#include "server/core/password_hasher.h"
#include "server/core/server_options.h"
#include "server/db/account_store.h"
#include "server/db/character_store.h"
#include "server/db/database.h"
#include "server/db/inventory_store.h"
#include "server/db/save_writer.h"
#include "server/net/asio_config.h"
#include "server/net/session.h"
#include "server/world/inventory.h"
#include "server/world/item_catalogue.h"
#include "server/world/world.h"

#include <chrono>
#include <functional>
#include <unordered_map>

namespace vd {

struct ServerContext {
    const ServerOptions& options;
    asio::io_context& io;
    asio::thread_pool& workers;
    Database& db;
    AccountStore& accounts;
    CharacterStore& characters;
    Inventory& inventory;
    World& world;
    SaveWriter& writer;
    Cluster& cluster;
    LoginThrottle& throttle;
    const PasswordHasher& hasher;
    // The connection each logged-in account uses: one at a time.
    std::unordered_map<long long, SessionPtr>& account_sessions;

    // The clock the handlers read: steady seconds unless a driver (the fuzz target) sets its own.
    std::function<double()> clock = &ServerContext::now;

    double clock_now() const { return clock(); }

    // Seconds on a clock that never jumps.
    static double now() {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
};

// {"action": "error", "status": "error", "message": ...}: the failure report every refusal uses.
inline Json error_message(const std::string& text) {
    return Json{{"action", "error"}, {"status", "error"}, {"message", text}};
}

}  // namespace vd
