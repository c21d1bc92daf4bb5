/*
 * Binds a loopback listener with a backlog of one that never accepts, then opens non-blocking
 * connects to it until one fails to finish within 300 ms, which marks the queue full. The filler
 * sockets stay open for the object's whole life so the queue stays full, and the destructor closes
 * them before the listener.
 */
#include "support/full_backlog.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vd::test {

sockaddr_in loopback_at(int port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    return addr;
}

FullBacklog::FullBacklog() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr = loopback_at(0);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 1);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    // Port 0 let the system pick a free port; getsockname reads back the one it chose.
    port_ = ntohs(addr.sin_port);
    // Linux completes a connect or two past a backlog of 1; the next ones wait.
    for (int i = 0; i < 8 && !full_; ++i) full_ = !_connects_at_once();
}

FullBacklog::~FullBacklog() {
    for (int f : fillers_) ::close(f);
    ::close(fd_);
}

bool FullBacklog::_connects_at_once() {
    const int f = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const sockaddr_in addr = loopback_at(port_);
    ::connect(f, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    fillers_.push_back(f);
    pollfd p{f, POLLOUT, 0};
    // The filler is kept even when its connect stalls, because a stalled connect is what occupies
    // the queue.
    return ::poll(&p, 1, 300) > 0;
}

}  // namespace vd::test
