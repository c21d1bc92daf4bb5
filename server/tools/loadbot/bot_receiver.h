#pragma once
// One thread that reads the sockets of many fast bots as they become readable (epoll), so that a
// run's hundreds of bots need a few threads, not one each.
#include "fast_bot.h"

#include <atomic>
#include <thread>

namespace vd::bench {

class BotReceiver {
public:
    BotReceiver();
    ~BotReceiver();  // stops and joins
    BotReceiver(const BotReceiver&) = delete;
    BotReceiver& operator=(const BotReceiver&) = delete;

    // From now on the bot's socket is read here (the bot must outlive the receiver); any thread.
    void add(FastBot& bot);

    // What this thread's bots received (written by this thread only).
    const ReceiveTally& tally() const { return tally_; }
    // Connections the server closed.
    std::size_t closed() const { return closed_.load(); }

private:
    void _run();

    ReceiveTally tally_;
    std::atomic<bool> running_{true};
    std::atomic<std::size_t> closed_{0};
    int epoll_fd_ = -1;
    std::thread thread_;
};

}  // namespace vd::bench
