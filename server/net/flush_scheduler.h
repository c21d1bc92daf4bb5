#pragma once
// Paces the writes of busy connections: a connection that wrote less than one interval ago waits,
// so that every line queued meanwhile goes out in one write. Each connection flushes on a grid of
// its own phase: the connections are spread over PHASES evenly spaced phases of the interval, so
// that a broadcast does not make every connection write (and every client wake) at the same moment.
// One timer serves every waiting connection. Runs on the event-loop thread.
#include "server/net/asio_config.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace vd {

class Session;

class FlushScheduler {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::uint64_t PHASES = 4;

    FlushScheduler(asio::io_context& io, Clock::duration interval)
        : timer_(io), interval_(interval), epoch_(Clock::now()) {}

    Clock::duration interval() const { return interval_; }
    // When a connection of this key that last wrote at `last_write` may write next: the first point
    // of its phase's grid at least half an interval after that write (and not before `now`). A busy
    // connection thus writes once per interval, always on the same phase.
    Clock::time_point due_time(std::uint64_t key, Clock::time_point last_write, Clock::time_point now) const;
    // Flushes the connection at its due time.
    void schedule(std::shared_ptr<Session> session, Clock::time_point last_write);
    // Drops every waiting connection (the server is stopping).
    void cancel();

private:
    void _arm();
    void _fire();

    asio::steady_timer timer_;
    Clock::duration interval_;
    Clock::time_point epoch_;  // where every phase's grid starts
    std::multimap<Clock::time_point, std::shared_ptr<Session>> due_;
    std::vector<std::shared_ptr<Session>> firing_;
    Clock::time_point armed_for_ = Clock::time_point::max();
};

}  // namespace vd
