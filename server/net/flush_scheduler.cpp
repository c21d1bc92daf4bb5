#include "server/net/flush_scheduler.h"

#include "server/net/session.h"

namespace vd {

void FlushScheduler::schedule(std::shared_ptr<Session> session) {
    due_.push_back(std::move(session));
    if (armed_) return;
    armed_ = true;
    timer_.expires_after(interval_);
    timer_.async_wait([this](const asio::error_code& ec) {
        armed_ = false;
        if (!ec) _fire();
    });
}

void FlushScheduler::_fire() {
    firing_.swap(due_);
    for (const auto& session : firing_) session->flush();
    firing_.clear();
}

void FlushScheduler::cancel() {
    timer_.cancel();
    due_.clear();
}

}  // namespace vd
