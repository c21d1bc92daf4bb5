#pragma once
// What the bots of a soak run count together, and the messages no request of theirs explains.
// Every counter may be read and written from any thread.
#include <array>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace vd::bench {

struct SoakTally {
    // The inventory requests a bot makes, in this order in the arrays below.
    static constexpr std::array<const char*, 4> INVENTORY_ACTIONS{"move_item", "equip_item", "unequip_item", "drop_item"};
    static constexpr std::array<const char*, 4> INVENTORY_REPLIES{"item_moved", "item_equipped", "item_unequipped",
                                                                  "item_dropped"};
    static constexpr std::size_t KEPT_PROBLEMS = 20;

    std::atomic<long long> logins{0};
    std::atomic<long long> logouts{0};
    std::atomic<long long> moves{0};
    std::atomic<long long> attacks{0};
    std::atomic<long long> hits{0};
    std::atomic<long long> attack_refusals{0};
    std::atomic<long long> loot{0};
    std::atomic<long long> bag_full{0};
    std::atomic<long long> damage_taken{0};
    std::array<std::atomic<long long>, 4> inventory_sent{};
    std::array<std::atomic<long long>, 4> inventory_done{};
    std::atomic<long long> inventory_refusals{0};
    std::atomic<long long> inventory_fetches{0};
    std::atomic<long long> barriers{0};

    // Logins wait while the server's memory is being read: a password hash in progress holds tens
    // of megabytes for a moment, which says nothing about the memory of play.
    std::atomic<bool> hold_logins{false};
    std::atomic<int> logins_in_flight{0};
    static constexpr int MAX_LOGINS_IN_FLIGHT = 2;  // the server hashes passwords on two workers

    // An error reply no request explains, a request without its answer, a login that failed.
    void problem(const std::string& what);
    long long problem_count() const { return problems_.load(); }
    std::vector<std::string> kept_problems() const;

    long long inventory_moves() const;

private:
    std::atomic<long long> problems_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> kept_;
};

}  // namespace vd::bench
