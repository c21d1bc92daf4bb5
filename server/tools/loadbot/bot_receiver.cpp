#include "bot_receiver.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <array>
#include <stdexcept>

namespace vd::bench {

BotReceiver::BotReceiver(std::vector<FastBot*> bots) : bots_(std::move(bots)) {
    epoll_fd_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (epoll_fd_ < 0) throw std::runtime_error("epoll_create1 failed");
    for (std::size_t i = 0; i < bots_.size(); ++i) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = i;
        if (::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, bots_[i]->fd(), &ev) != 0) {
            ::close(epoll_fd_);
            throw std::runtime_error("epoll_ctl failed");
        }
    }
    thread_ = std::thread([this] { _run(); });
}

BotReceiver::~BotReceiver() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
    ::close(epoll_fd_);
}

void BotReceiver::_run() {
    std::array<epoll_event, 64> events{};
    while (running_.load(std::memory_order_relaxed)) {
        const int n = ::epoll_wait(epoll_fd_, events.data(), static_cast<int>(events.size()), 50);
        for (int i = 0; i < n; ++i) {
            FastBot* bot = bots_[events[static_cast<std::size_t>(i)].data.u64];
            if (bot->on_readable(tally_)) continue;
            ::epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, bot->fd(), nullptr);
            closed_.fetch_add(1);
        }
    }
}

}  // namespace vd::bench
