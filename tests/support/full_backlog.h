#pragma once
// A loopback port that listens but never accepts, with its queue of pending connections filled: a
// connect to it neither completes nor fails until the system gives up on it (minutes later).
#include <netinet/in.h>

#include <vector>

namespace vd::test {

// The address of a port on the loopback interface.
sockaddr_in loopback_at(int port);

class FullBacklog {
public:
    FullBacklog();
    ~FullBacklog();
    FullBacklog(const FullBacklog&) = delete;
    FullBacklog& operator=(const FullBacklog&) = delete;

    int port() const { return port_; }
    // False on a system that completes connects past the backlog: there, a connect here would succeed.
    bool full() const { return full_; }

private:
    // One more connect from a socket of its own; true when it completed within a moment.
    bool _connects_at_once();

    int fd_ = -1;
    int port_ = 0;
    bool full_ = false;
    std::vector<int> fillers_;
};

}  // namespace vd::test
