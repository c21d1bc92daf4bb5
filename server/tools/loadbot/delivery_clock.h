#pragma once
// Times how long each position report of the load benchmark takes to reach the other players.
// The driver thread records when every report leaves; each player's receive thread looks the report
// up when the "player_update" that carries it arrives. Neither side takes a lock or writes a cache
// line that another thread writes, so the clock itself adds no contention to what it measures.
#include "common/json_util.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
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
    // Delays are counted in buckets of 0.01 ms up to 10 ms, 0.1 ms up to 100 ms and 1 ms up to 2 s
    // (the last one also takes anything longer); a percentile is the upper edge of its bucket, so it
    // is never under-stated.
    static constexpr std::size_t BUCKETS = 1000 + 900 + 1900;
    static std::size_t bucket_of(double ms);
    static double upper_edge_ms(std::size_t bucket);

    explicit DeliveryClock(std::size_t players = 0);
    // Before any update arrives: which player slot a character's reports are recorded in.
    void add_sender(long long char_id, std::size_t slot) { slots_[char_id] = slot; }
    // A report carrying this x leaves the player of that slot now (one driver thread calls this).
    void on_sent(std::size_t slot, double x);
    // A "player_update" arrived at the player of slot `receiver` (on that player's receive thread).
    void on_update(const Json& message, std::size_t receiver);
    // The same for an update already read: the sender's character id and the x it carries.
    void on_update(long long sender, double x, std::size_t receiver);
    void reset();
    Summary summary() const;

private:
    static constexpr std::size_t RING = 64;  // the latest 6.4 s of one player's reports
    struct alignas(64) Player {
        // Written by the driver thread only. A slot's x is cleared while its time is rewritten, and a
        // reader checks the x again after reading the time, so a pair is never torn.
        std::array<std::atomic<double>, RING> sent_x{};
        std::array<std::atomic<Clock::rep>, RING> sent_at{};
        std::atomic<std::size_t> next{0};
        // Written by this player's receive thread only.
        alignas(64) std::array<std::atomic<std::uint32_t>, BUCKETS> delays{};
        std::atomic<std::size_t> received{0};
        std::atomic<std::size_t> unmatched{0};
    };
    bool _sent_at(const Player& sender, double x, Clock::rep& at) const;

    std::unordered_map<long long, std::size_t> slots_;  // filled before any update arrives
    std::vector<Player> players_;
    std::atomic<std::size_t> sent_{0};
};

}  // namespace vd::bench
