#pragma once
// Paces the writes of busy connections: a connection that wrote less than one interval ago waits
// for the end of the interval, so that every line queued meanwhile goes out in one write. One timer
// serves every waiting connection. Runs on the event-loop thread.
#include "server/net/asio_config.h"

#include <chrono>
#include <memory>
#include <vector>

namespace vd {

class Session;

class FlushScheduler {
public:
    using Clock = std::chrono::steady_clock;

    FlushScheduler(asio::io_context& io, Clock::duration interval) : timer_(io), interval_(interval) {}

    Clock::duration interval() const { return interval_; }
    // Flushes the connection when the current interval ends.
    void schedule(std::shared_ptr<Session> session);
    // Drops every waiting connection (the server is stopping).
    void cancel();

private:
    void _fire();

    asio::steady_timer timer_;
    Clock::duration interval_;
    std::vector<std::shared_ptr<Session>> due_;
    std::vector<std::shared_ptr<Session>> firing_;
    bool armed_ = false;
};

}  // namespace vd
