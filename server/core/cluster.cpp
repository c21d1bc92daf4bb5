/*
 * Keeps this server's place among servers sharing a database: leases decide which server holds a
 * character, and bus messages carry leave requests, whispers and player counts. Every bus message
 * reaches every server, so _receive filters on the "owner" field. Counts from other servers are
 * stored, while leave and whisper requests are acted on only when they are addressed to this
 * owner. Incoming messages are posted to the io context so the handlers run on the event-loop
 * thread.
 */
#include "server/core/cluster.h"

#include "server/core/server_context.h"

#include <algorithm>
#include <chrono>

namespace vd {

double Cluster::unix_now() {
    using namespace std::chrono;
    // Wall-clock seconds, the time handed to the lease store.
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

Cluster::Cluster(Database& db, const std::string& where, std::string owner, asio::io_context& io)
    : leases_(db), owner_(std::move(owner)), io_(io) {
    if (!db.is_postgresql()) {
        leases_.clear_all();  // one server per SQLite file: leases left by a crash are its own
        return;
    }
    bus_ = std::make_unique<ClusterBus>(where, [this](Json message) {
        asio::post(io_, [this, message = std::move(message)] { _receive(message); });
    });
}

Cluster::~Cluster() = default;

bool Cluster::take_lease(long long character_id) { return leases_.take(character_id, owner_, unix_now()); }

void Cluster::ask_to_leave(long long character_id) {
    if (!bus_) return;
    auto holder = leases_.holder(character_id, unix_now());
    // Nothing is sent when nobody holds the lease or when this server holds it.
    if (!holder || *holder == owner_) return;
    bus_->publish(Json{{"kind", "leave"}, {"owner", *holder}, {"char_id", character_id}});
}

std::optional<std::string> Cluster::whisper_elsewhere(const std::string& name,
                                                      const std::function<Json(const std::string&)>& line) {
    if (!bus_) return std::nullopt;
    auto holder = leases_.holder_by_name(name, unix_now());
    if (!holder || holder->owner == owner_) return std::nullopt;
    if (!bus_->publish(Json{{"kind", "whisper"}, {"owner", holder->owner}, {"name", holder->name},
                            {"line", line(holder->name)}}))
        return std::nullopt;
    return holder->name;
}

std::size_t Cluster::players_elsewhere(double now) const {
    std::size_t n = 0;
    for (const auto& [owner, count] : counts_)
        if (owner != owner_ && now - count.heard <= COUNT_TIMEOUT) n += count.players;
    return n;
}

void Cluster::tick(std::size_t players, double now) {
    // next_count_ starts at 0, so the first tick sends at once; after that it sends every 2 s.
    if (!bus_ || now < next_count_) return;
    next_count_ = now + COUNT_INTERVAL;
    bus_->publish(Json{{"kind", "count"}, {"owner", owner_}, {"players", players}});
}

void Cluster::_receive(const Json& message) {
    const std::string kind = string_or(message, "kind", "");
    const std::string owner = string_or(message, "owner", "");
    if (owner.empty() || owner.size() > 200) return;
    if (kind == "count") {
        if (owner == owner_) return;
        // Past 1000 known owners, only owners already in the map are updated, which bounds the
        // map.
        if (counts_.size() > 1000 && !counts_.count(owner)) return;
        const long long players = integer_or(message, "players", 0);
        // Counts are clamped to 0..1,000,000, so -5 becomes 0.
        counts_[owner] = Count{static_cast<std::size_t>(std::clamp(players, 0LL, 1000000LL)), ServerContext::now()};
        return;
    }
    if (owner != owner_) return;
    if (kind == "leave") {
        if (auto id = get_integer(message, "char_id"); id && on_leave_asked) on_leave_asked(*id);
    } else if (kind == "whisper") {
        const Json* line = find_field(message, "line");
        const std::string name = string_or(message, "name", "");
        if (line && line->is_object() && !name.empty() && on_whisper) on_whisper(name, *line);
    }
}

}  // namespace vd
