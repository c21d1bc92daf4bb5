/*
 * Keeps each player's latest report send times in a ring keyed by the x they carried; when an
 * update arrives, the receiver looks up that x among the sender's ring entries and counts the
 * delay in its own histogram. summary merges every player's histogram into percentiles. add_sender
 * must fill slots_ before any update arrives, because the receive threads read the map without a
 * lock.
 */
#include "delivery_clock.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vd::bench {

namespace {
// NaN compares unequal to every double, itself included, so a cleared or never-written ring slot
// never matches an update's x.
constexpr double NO_REPORT = std::numeric_limits<double>::quiet_NaN();


// A plain load-then-store increment, correct only while a single thread writes the counter.
void bump(std::atomic<std::size_t>& counter) {  // one writer: no locked instruction needed
    counter.store(counter.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}
}  // namespace

std::size_t DeliveryClock::bucket_of(double ms) {
    ms = std::max(0.0, ms);
    // Examples: 150 ms gives 1900 + 50 = 1950; 2500 ms is clamped to 1900 + 1899 = 3799, the last
    // of the 3800 buckets.
    if (ms < 10) return static_cast<std::size_t>(ms / 0.01);
    if (ms < 100) return 1000 + std::min<std::size_t>(899, static_cast<std::size_t>((ms - 10) / 0.1));
    return 1900 + std::min<std::size_t>(1899, static_cast<std::size_t>(ms - 100));
}

double DeliveryClock::upper_edge_ms(std::size_t bucket) {
    // Bucket 1950 gives 100 + 51 = 151 ms, the edge just above every delay counted there.
    if (bucket < 1000) return double(bucket + 1) * 0.01;
    if (bucket < 1900) return 10 + double(bucket - 1000 + 1) * 0.1;
    return 100 + double(bucket - 1900 + 1);
}

DeliveryClock::DeliveryClock(std::size_t players) : players_(players) {
    for (auto& p : players_)
        for (auto& x : p.sent_x) x.store(NO_REPORT, std::memory_order_relaxed);
}

void DeliveryClock::on_sent(std::size_t slot, double x) {
    Player& p = players_[slot];
    // The slot index wraps, so every RING reports the oldest entry is overwritten.
    const std::size_t i = p.next.load(std::memory_order_relaxed) % RING;
    // Clearing x first, with the release fence before the new time, means a reader that still sees
    // the old x after reading the time can detect the rewrite.
    p.sent_x[i].store(NO_REPORT, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    p.sent_at[i].store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
    p.sent_x[i].store(x, std::memory_order_release);
    // next advances only after the slot is complete, so a reader starting from next - 1 never
    // meets a half-written newest entry.
    p.next.store(p.next.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    sent_.fetch_add(1, std::memory_order_relaxed);
}

bool DeliveryClock::_sent_at(const Player& sender, double x, Clock::rep& at) const {
    // Newest first: an update usually carries one of the last reports.
    const std::size_t next = sender.next.load(std::memory_order_acquire);
    // Stops after RING entries or after as many as have been sent, whichever is fewer; when two
    // reports carry the same x, the newest wins.
    for (std::size_t back = 1; back <= RING && back <= next; ++back) {
        const std::size_t i = (next - back) % RING;
        if (sender.sent_x[i].load(std::memory_order_acquire) != x) continue;
        at = sender.sent_at[i].load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        // If the driver rewrote the slot between the two x loads, the time may belong to another
        // report, so the lookup fails instead of searching older slots.
        return sender.sent_x[i].load(std::memory_order_relaxed) == x;
    }
    return false;
}

void DeliveryClock::on_update(const Json& message, std::size_t receiver) {
    const Json* player = find_field(message, "player");
    const Json* id = player ? find_field(*player, "id") : nullptr;
    const Json* x = player ? find_field(*player, "x") : nullptr;
    // A message lacking a player object, an integer id or a numeric x is still counted as
    // received, and as unmatched.
    if (!id || !id->is_number_integer() || !x || !x->is_number()) {
        bump(players_[receiver].received);
        bump(players_[receiver].unmatched);
        return;
    }
    on_update(id->get<long long>(), x->get<double>(), receiver);
}

void DeliveryClock::on_update(long long sender, double x, std::size_t receiver) {
    const auto now = Clock::now();
    Player& own = players_[receiver];
    bump(own.received);
    auto it = slots_.find(sender);
    Clock::rep at = 0;
    // An unregistered sender, or an x no longer in the sender's ring, counts as unmatched and adds
    // no delay sample.
    if (it == slots_.end() || !_sent_at(players_[it->second], x, at)) {
        bump(own.unmatched);
        return;
    }
    // The stored tick count is turned back into a time point to measure the delay to the update's
    // arrival.
    const double ms = std::chrono::duration<double, std::milli>(now - Clock::time_point(Clock::duration(at))).count();
    auto& bucket = own.delays[bucket_of(ms)];
    bucket.store(bucket.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

// The send rings are left intact, so reports sent before a reset can still be matched by updates
// that arrive after it.
void DeliveryClock::reset() {
    sent_ = 0;
    for (auto& p : players_) {
        for (auto& b : p.delays) b.store(0, std::memory_order_relaxed);
        p.received = 0;
        p.unmatched = 0;
    }
}

// Example: 150 samples in bucket 345, 48 in 1950 and 2 in 3799 give 200 samples; p50 is 3.46 ms
// (150 * 2 >= 200), p99 is 151 ms (198 * 100 >= 19800) and max is 2000 ms. With no samples all
// three stay 0.
DeliveryClock::Summary DeliveryClock::summary() const {
    Summary s;
    std::vector<std::size_t> merged(BUCKETS, 0);
    for (const auto& p : players_) {
        for (std::size_t i = 0; i < BUCKETS; ++i) merged[i] += p.delays[i].load(std::memory_order_relaxed);
        s.received += p.received.load();
        s.unmatched += p.unmatched.load();
    }
    s.sent = sent_.load();
    for (auto n : merged) s.samples += n;
    std::size_t seen = 0;
    bool have50 = false;
    bool have99 = false;
    for (std::size_t i = 0; i < BUCKETS; ++i) {
        if (!merged[i]) continue;
        seen += merged[i];
        const double ms = upper_edge_ms(i);
        if (!have50 && seen * 2 >= s.samples) {
            s.p50_ms = ms;
            have50 = true;
        }
        if (!have99 && seen * 100 >= s.samples * 99) {
            s.p99_ms = ms;
            have99 = true;
        }
        s.max_ms = ms;
    }
    return s;
}

}  // namespace vd::bench
