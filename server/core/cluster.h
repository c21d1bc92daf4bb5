#pragma once
// This server among the others that share its database. Each server is a layer of the whole
// world: players on different servers do not see each other, but a character is in the world on
// one server at a time (its lease), and a few things reach across: a request to give a character
// up (its player entered it on another server), whispers, and each server's player count. On a
// SQLite file the server is alone: nothing is sent, every lease is its own.
// Used on the event-loop thread; what arrives from the others is handled there too.
#include "common/json_util.h"
#include "server/core/cluster_bus.h"
#include "server/db/database.h"
#include "server/db/lease_store.h"
#include "server/net/asio_config.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace vd {

class Cluster {
public:
    static constexpr double COUNT_INTERVAL = 2.0;  // seconds between two player counts sent
    static constexpr double COUNT_TIMEOUT = 6.0;   // a server not heard of for this long counts no more

    // `db` is the event loop's connection; `where` names the database (a postgresql:// URI connects
    // to its message channel).
    Cluster(Database& db, const std::string& where, std::string owner, asio::io_context& io);
    ~Cluster();
    Cluster(const Cluster&) = delete;
    Cluster& operator=(const Cluster&) = delete;

    const std::string& owner() const { return owner_; }
    bool shared() const { return bus_ != nullptr; }

    // Takes the character's lease for this server (false while another live server holds it).
    bool take_lease(long long character_id);
    // Asks the server holding the character to save it and close its session.
    void ask_to_leave(long long character_id);
    // Sends a "chat_message" line to the character with that name on another server; the name it
    // was created with, or nothing when no other server has it in its world.
    std::optional<std::string> whisper_elsewhere(const std::string& name, const std::function<Json(const std::string&)>& line);
    // Players in the other servers' worlds, by their latest counts.
    std::size_t players_elsewhere(double now) const;
    // Tells the others this server's count every COUNT_INTERVAL seconds.
    void tick(std::size_t players, double now);

    // What the handlers do with requests from the others (set by the router).
    std::function<void(long long character_id)> on_leave_asked;
    std::function<void(const std::string& name, const Json& line)> on_whisper;

    static double unix_now();

private:
    void _receive(const Json& message);

    LeaseStore leases_;
    std::string owner_;
    asio::io_context& io_;
    std::unique_ptr<ClusterBus> bus_;
    struct Count {
        std::size_t players = 0;
        double heard = 0;
    };
    std::unordered_map<std::string, Count> counts_;  // by owner
    double next_count_ = 0;
};

}  // namespace vd
