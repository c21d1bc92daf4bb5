/*
 * Runs one epoll loop on its own thread, started by the constructor, that passes each readable bot
 * socket to that bot's on_readable with this receiver's tally. When a bot reports its connection
 * ended, its socket leaves the epoll set and is counted in closed_.
 */
#include "bot_receiver.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <array>
#include <stdexcept>

namespace vd::bench {

BotReceiver::BotReceiver() {
    epoll_fd_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (epoll_fd_ < 0) throw std::runtime_error("epoll_create1 failed");
    thread_ = std::thread([this] { _run(); });
}

void BotReceiver::add(FastBot& bot) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.ptr = &bot;
    if (::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, bot.fd(), &ev) != 0) throw std::runtime_error("epoll_ctl failed");
}

BotReceiver::~BotReceiver() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
    ::close(epoll_fd_);
}

void BotReceiver::_run() {
    std::array<epoll_event, 64> events{};
    while (running_.load(std::memory_order_relaxed)) {
        // The 50 ms timeout lets the loop see running_ cleared, so the destructor's join waits at
        // most about that long; a negative n skips the batch.
        const int n = ::epoll_wait(epoll_fd_, events.data(), static_cast<int>(events.size()), 50);
        for (int i = 0; i < n; ++i) {
            FastBot* bot = static_cast<FastBot*>(events[static_cast<std::size_t>(i)].data.ptr);
            if (bot->on_readable(tally_)) continue;
            ::epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, bot->fd(), nullptr);
            closed_.fetch_add(1);
        }
    }
}

}  // namespace vd::bench
