#pragma once
// One simulated player of the load benchmark, and the clock that times how long its position
// reports take to reach the other players.
#include "common/json_util.h"
#include "network/game_client.h"
#include "soak_tally.h"

#include <array>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vd::bench {

class DeliveryClock {
public:
    using Clock = std::chrono::steady_clock;
    struct Summary {
        std::size_t samples = 0;
        double p50_ms = 0;
        double p99_ms = 0;
        double max_ms = 0;
        std::size_t sent = 0;
        std::size_t received = 0;
        std::size_t unmatched = 0;
    };
    static constexpr double BUCKET_MS = 0.01;
    static constexpr std::size_t BUCKETS = 200000;  // up to 2 seconds

    explicit DeliveryClock(std::size_t senders = 0) : buckets_(BUCKETS), rings_(senders) {}
    // Before any update arrives: which sender slot a character's reports are recorded in.
    void add_sender(long long char_id, std::size_t slot) { slots_[char_id] = slot; }
    // A report carrying this x leaves the sender of that slot now.
    void on_sent(std::size_t slot, double x);
    // A "player_update" arrived at the player of slot `receiver` (on its receive thread).
    void on_update(const Json& message, std::size_t receiver);
    void reset();
    Summary summary() const;

private:
    // The most recent reports of one sender: x (unique per report) and when it was sent; and the
    // counts of what that player received, kept apart from the other players' (no shared cache line).
    struct alignas(64) Ring {
        std::mutex mutex;
        std::array<std::pair<double, Clock::time_point>, 64> sent{};
        std::size_t next = 0;
        std::atomic<std::size_t> received{0};
        std::atomic<std::size_t> unmatched{0};
    };
    std::optional<Clock::time_point> _sent_at(std::size_t slot, double x);

    std::unordered_map<long long, std::size_t> slots_;  // filled before any update arrives
    std::vector<std::atomic<std::uint32_t>> buckets_;
    std::vector<Ring> rings_;
    std::atomic<std::size_t> sent_{0};
};

class BotPlayer {
public:
    using Clock = std::chrono::steady_clock;

    // Messages a bot lets pile up in its connection's queue before emptying it (nothing waits on it).
    static constexpr std::size_t DRAIN_EVERY = 32;

    BotPlayer(int index, unsigned short port, DeliveryClock& clock);
    // Signs up, logs in, creates a character and enters the world.
    bool enter();
    // From now on every "player_update" received is timed.
    void listen();
    // One report (every call) and an attack (every tenth).
    void step(long long n);
    // Stops listening and closes the connection.
    void stop();

    long long char_id() const { return char_id_; }
    int index() const { return index_; }

    // Soak play: from now on every message the bot receives is counted in `tally`. Call before enter().
    void listen_soak(SoakTally& tally);
    // Plays until `stop`: walks to the nearest enemy and attacks it, moves, equips, unequips and drops
    // inventory items one request at a time, and every few seconds logs out and in again. Every
    // request must be answered by its success reply or by a refusal that the play explains.
    void soak(const std::atomic<bool>& stop, unsigned seed);

private:
    struct SoakView;  // what the receive thread's handler and the bot's own thread share
    void _entered(const Json& reply);
    void _soak_step(long long n);
    void _soak_inventory(std::mt19937& rng);
    // Waits until every request sent so far is answered, then checks the counts; false on time-out.
    bool _soak_barrier();
    bool _soak_log_in(const std::atomic<bool>& stop);
    void _soak_log_out();

    int index_;
    GameClient client_;
    DeliveryClock& clock_;
    long long char_id_ = 0;
    double x0_ = 1200;
    double y0_ = 895;
    std::vector<Json> enemy_ids_;
    std::shared_ptr<SoakView> view_;
    double x_ = 1200;
    double y_ = 895;
    long long map_id_ = 100001;
};

}  // namespace vd::bench
