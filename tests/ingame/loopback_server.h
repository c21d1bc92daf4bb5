/*
 * Accepts a single TCP client on a loopback port the kernel picks, and collects everything that
 * client sends. The constructor binds and listens, reads back the port, then starts a thread
 * running serve. serve accepts once and appends each received chunk to bytes_ under mutex_, waking
 * bytes_until through cv_. mutex_ also guards client_fd_, which the destructor needs in order to
 * shut the client down. Destruction shuts both sockets so that a blocked accept or recv returns,
 * then joins the thread before closing the client socket.
 */
#pragma once
// A one-connection TCP listener on 127.0.0.1 (free port) that records every byte the client sends.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vd::testing {

class LoopbackServer {
public:
    LoopbackServer() {
        listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 asks the kernel for any free port; getsockname below reports which one it chose.
        addr.sin_port = 0;
        ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listen_fd_, 4);
        socklen_t len = sizeof addr;
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackServer() {
        ::shutdown(listen_fd_, SHUT_RDWR);
        ::close(listen_fd_);
        {
            std::lock_guard lock(mutex_);
            if (client_fd_ >= 0) ::shutdown(client_fd_, SHUT_RDWR);
        }
        thread_.join();
        // Closed only after join, so serve never reads from a closed descriptor.
        if (client_fd_ >= 0) ::close(client_fd_);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }

    // Everything received so far, once it contains `marker` (or after the time-out).
    std::string bytes_until(const std::string& marker, double timeout = 5.0) {
        std::unique_lock lock(mutex_);
        cv_.wait_for(lock, std::chrono::duration<double>(timeout),
                     [&] { return bytes_.find(marker) != std::string::npos; });
        // Returns a copy of everything received so far, whether or not the marker arrived before
        // the time-out.
        return bytes_;
    }

private:
    void serve() {
        int fd = ::accept(listen_fd_, nullptr, nullptr);
        if (fd < 0) return;
        {
            std::lock_guard lock(mutex_);
            client_fd_ = fd;
        }
        char buf[4096];
        for (;;) {
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            std::lock_guard lock(mutex_);
            bytes_.append(buf, static_cast<size_t>(n));
            cv_.notify_all();
        }
    }

    int listen_fd_ = -1;
    int client_fd_ = -1;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::string bytes_;
    std::thread thread_;
};

}  // namespace vd::testing
