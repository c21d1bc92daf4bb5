#pragma once
// A one-client TCP server on 127.0.0.1 with a free port, for tests: it keeps every line the client
// sends and can send lines back.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/json_util.h"

namespace vd::test {

class LoopbackServer {
public:
    LoopbackServer() {
        listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listen_fd_, 4);
        socklen_t len = sizeof addr;
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (client_fd_ >= 0) ::close(client_fd_);
        ::close(listen_fd_);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }

    // Waits until at least `count` lines have arrived (or the time-out); returns every line so far.
    std::vector<std::string> wait_for_lines(std::size_t count, double timeout_s = 3.0) {
        std::unique_lock lock(mutex_);
        cv_.wait_for(lock, std::chrono::duration<double>(timeout_s), [&] { return lines_.size() >= count; });
        return lines_;
    }
    // Every line received so far, after a short pause for lines still on their way.
    std::vector<std::string> settled_lines(double pause_s = 0.15) {
        std::this_thread::sleep_for(std::chrono::duration<double>(pause_s));
        std::lock_guard lock(mutex_);
        return lines_;
    }
    std::vector<Json> settled_messages(double pause_s = 0.15) {
        std::vector<Json> out;
        for (const auto& line : settled_lines(pause_s)) out.push_back(Json::parse(line));
        return out;
    }
    void send_line(const std::string& line) {
        std::lock_guard lock(mutex_);
        const std::string framed = line + "\n";
        if (client_fd_ >= 0) (void)!::send(client_fd_, framed.data(), framed.size(), MSG_NOSIGNAL);
    }

private:
    void serve() {
        std::string buffer;
        while (!stop_) {
            if (client_fd_ < 0) {
                pollfd p{listen_fd_, POLLIN, 0};
                if (::poll(&p, 1, 20) > 0) {
                    const int fd = ::accept(listen_fd_, nullptr, nullptr);
                    std::lock_guard lock(mutex_);
                    client_fd_ = fd;
                }
                continue;
            }
            pollfd p{client_fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            char chunk[4096];
            const ssize_t n = ::recv(client_fd_, chunk, sizeof chunk, 0);
            if (n <= 0) {
                std::lock_guard lock(mutex_);
                ::close(client_fd_);
                client_fd_ = -1;
                continue;
            }
            buffer.append(chunk, static_cast<std::size_t>(n));
            std::size_t nl;
            while ((nl = buffer.find('\n')) != std::string::npos) {
                std::string line = buffer.substr(0, nl);
                buffer.erase(0, nl + 1);
                std::lock_guard lock(mutex_);
                lines_.push_back(std::move(line));
                cv_.notify_all();
            }
        }
    }

    int listen_fd_ = -1;
    int client_fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::string> lines_;
};

}  // namespace vd::test
