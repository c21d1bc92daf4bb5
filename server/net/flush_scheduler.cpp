/*
 * Works out each connection's next write time on the grid of its phase. Waiting connections are
 * kept in a time-ordered multimap served by one steady timer. schedule inserts an entry and
 * re-arms the timer only when the new due time is earlier than the armed one. The timer handler
 * flushes every entry due by now, then arms for the next entry.
 */
#include "server/net/flush_scheduler.h"

#include "server/net/session.h"

namespace vd {

FlushScheduler::Clock::time_point FlushScheduler::due_time(std::uint64_t key, Clock::time_point last_write,
                                                           Clock::time_point now) const {
    // The phase is key mod 4 quarters of the interval. Example: interval 100ms, key 6 gives 6 % 4
    // = 2, so the phase is 50ms.
    const Clock::duration phase = interval_ * static_cast<Clock::rep>(key % PHASES) / static_cast<Clock::rep>(PHASES);
    const Clock::time_point earliest = std::max(now, last_write + interval_ / 2);
    const Clock::time_point first = epoch_ + phase;
    if (earliest <= first) return first;
    // Rounds up to the phase's grid. Example: interval 100ms, first = epoch+50, earliest =
    // epoch+180 gives (130+99)/100 = 2 periods, so the result is epoch+250.
    const auto periods = (earliest - first + interval_ - Clock::duration(1)) / interval_;  // rounded up
    return first + periods * interval_;
}

void FlushScheduler::schedule(std::shared_ptr<Session> session, Clock::time_point last_write) {
    const auto due = due_time(session->id(), last_write, Clock::now());
    due_.emplace(due, std::move(session));
    // armed_for_ is max while idle, so the first entry always arms the timer. Arming for an
    // earlier time replaces the pending wait, whose handler then gets an error.
    if (due < armed_for_) _arm();
}

void FlushScheduler::_arm() {
    armed_for_ = due_.begin()->first;
    timer_.expires_at(armed_for_);
    timer_.async_wait([this](const asio::error_code& ec) {
        // The error path leaves every field as it is; the newer wait now owns armed_for_.
        if (ec) return;  // re-armed for an earlier time, or cancelled
        armed_for_ = Clock::time_point::max();
        _fire();
    });
}

void FlushScheduler::_fire() {
    const auto now = Clock::now();
    const auto end = due_.upper_bound(now);
    // Entries due by now leave the map before any flush runs, so the flushes work from firing_
    // alone.
    for (auto it = due_.begin(); it != end; ++it) firing_.push_back(std::move(it->second));
    due_.erase(due_.begin(), end);
    for (const auto& session : firing_) session->flush();
    firing_.clear();
    // Arms again only if nothing armed the timer during the flushes.
    if (!due_.empty() && armed_for_ == Clock::time_point::max()) _arm();
}

void FlushScheduler::cancel() {
    timer_.cancel();
    due_.clear();
    // After a cancel, the next schedule arms the timer again.
    armed_for_ = Clock::time_point::max();
}

}  // namespace vd
