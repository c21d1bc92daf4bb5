#pragma once
// Ends the client on SIGTERM or SIGINT from any screen, as a desktop session's logout or a service
// manager expects. The two signals are blocked in every thread (construct the watcher before any
// other thread starts) and taken by a thread of their own with sigwait, so SDL never turns them
// into a window close, which some screens answer by going back instead of ending.
#include <atomic>
#include <thread>

namespace vd {

class SignalWatcher {
public:
    SignalWatcher();
    ~SignalWatcher();
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

private:
    void _watch();

    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace vd
