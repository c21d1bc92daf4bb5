/*
 * Runs a TCP server on loopback whose acceptor thread gives each new connection a reader thread.
 * Each reader splits the byte stream on '\n', records every line for its connection and in
 * all_lines_, wakes waiters, and then runs the script outside the lock. A connection's index is
 * its position in clients_, in accept order. Every shared field is guarded by mutex_, and cv_ is
 * signalled for each new connection and each line. Teardown order matters: first the acceptor
 * stops, then the client sockets are shut down, and only then are the readers joined and the
 * descriptors closed.
 */
#include "support/loopback_server.h"

#include "common/print_line.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace vd::test {

LoopbackServer::LoopbackServer(Script script) : script_(std::move(script)) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the system for a free port, which getsockname then reads back into port_.
    addr.sin_port = 0;
    ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listen_fd_, 16);
    socklen_t len = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // The acceptor starts last, so listen_fd_ and port_ are already set when accept_loop runs.
    acceptor_ = std::thread([this] { accept_loop(); });
}

LoopbackServer::~LoopbackServer() {
    // The flag is set before the shutdown, so the accept call that the shutdown wakes returns into
    // a loop that ends.
    stopping_ = true;
    ::shutdown(listen_fd_, SHUT_RDWR);
    ::close(listen_fd_);
    if (acceptor_.joinable()) acceptor_.join();
    // Clients are moved out under the lock and joined outside it, because each reader takes mutex_
    // for every line; joining while holding the lock could deadlock.
    std::vector<std::unique_ptr<Client>> clients;
    {
        std::lock_guard lock(mutex_);
        for (auto& c : clients_) ::shutdown(c->fd, SHUT_RDWR);
        clients.swap(clients_);
    }
    for (auto& c : clients) {
        if (c->reader.joinable()) c->reader.join();
        ::close(c->fd);
    }
}

void LoopbackServer::accept_loop() {
    while (!stopping_) {
        int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR) continue;
            // Any error other than EINTR ends the loop, and this includes the one caused by the
            // destructor's shutdown.
            return;
        }
        std::lock_guard lock(mutex_);
        auto client = std::make_unique<Client>();
        client->fd = fd;
        // The index is the client's position before the push, which is what lines(conn) and
        // send_raw(conn) expect.
        int index = static_cast<int>(clients_.size());
        // The reader gets the index and fd by value, not the Client, so it looks the client up
        // again under the lock for each line.
        client->reader = std::thread([this, index, fd] { read_loop(index, fd); });
        clients_.push_back(std::move(client));
        cv_.notify_all();
    }
}

// Bytes after the last newline wait in buffer for the rest of their line; if the peer closes
// first, they are dropped.
void LoopbackServer::read_loop(int index, int fd) {
    std::string buffer;
    char buf[4096];
    for (;;) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            return;
        }
        buffer.append(buf, static_cast<size_t>(n));
        size_t nl;
        while ((nl = buffer.find('\n')) != std::string::npos) {
            std::string line = buffer.substr(0, nl);
            // The newline itself is removed together with the line, so the next search starts on
            // the following line.
            buffer.erase(0, nl + 1);
            {
                std::lock_guard lock(mutex_);
                // The destructor takes the clients away before it joins their readers; a line still
                // buffered then has nobody to go to.
                if (static_cast<size_t>(index) >= clients_.size()) return;
                clients_[static_cast<size_t>(index)]->lines.push_back(line);
                all_lines_.push_back(line);
                cv_.notify_all();
            }
            // The script runs without the lock, so it may call send_line, lines() or
            // close_connection, which take mutex_ themselves.
            if (script_) script_(*this, index, line);
        }
    }
}

int LoopbackServer::connection_count() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(clients_.size());
}

bool LoopbackServer::wait_for_connections(int n, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // wait_for returns the predicate's value, so a timeout that ends with enough connections still
    // counts as success.
    return cv_.wait_for(lock, timeout, [&] { return static_cast<int>(clients_.size()) >= n; });
}

bool LoopbackServer::wait_for_lines(int conn, size_t n, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, timeout, [&] {
        // A connection that has not been accepted yet counts as not ready, rather than being
        // indexed past the end.
        return conn < static_cast<int>(clients_.size()) && clients_[static_cast<size_t>(conn)]->lines.size() >= n;
    });
}

bool LoopbackServer::wait_for_total_lines(size_t n, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, timeout, [&] { return all_lines_.size() >= n; });
}

std::vector<std::string> LoopbackServer::lines(int conn) const {
    std::lock_guard lock(mutex_);
    // An index with no connection yields no lines.
    if (conn >= static_cast<int>(clients_.size())) return {};
    return clients_[static_cast<size_t>(conn)]->lines;
}

std::vector<std::string> LoopbackServer::all_lines() const {
    std::lock_guard lock(mutex_);
    return all_lines_;
}

void LoopbackServer::send_raw(int conn, const std::string& bytes) {
    int fd;
    {
        std::lock_guard lock(mutex_);
        if (conn >= static_cast<int>(clients_.size())) return;
        // Only the descriptor is read under the lock; the sends below run without it, so a slow
        // peer does not block the readers.
        fd = clients_[static_cast<size_t>(conn)]->fd;
    }
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error rather than a SIGPIPE; on any error the
        // rest of the bytes is dropped.
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

void LoopbackServer::close_connection(int conn) {
    std::lock_guard lock(mutex_);
    // Only a shutdown: the reader sees end of stream and returns, while the destructor still
    // closes the descriptor later.
    if (conn < static_cast<int>(clients_.size())) ::shutdown(clients_[static_cast<size_t>(conn)]->fd, SHUT_RDWR);
}

// The sink receives this object as its context; the destructor unregisters it, so printing never
// reaches a dead capture.
LineCapture::LineCapture() { set_line_sink(&LineCapture::sink, this); }
LineCapture::~LineCapture() { set_line_sink(nullptr, nullptr); }

void LineCapture::sink(std::string_view line, void* self) {
    auto* capture = static_cast<LineCapture*>(self);
    // The sink may run on any printing thread, so every access to lines_ holds the same mutex.
    std::lock_guard lock(*capture->mutex_);
    capture->lines_.emplace_back(line);
}

std::vector<std::string> LineCapture::lines() const {
    std::lock_guard lock(*mutex_);
    return lines_;
}

size_t LineCapture::count(const std::string& text) const {
    std::lock_guard lock(*mutex_);
    size_t n = 0;
    // The comparison adds 0 or 1 per line, so duplicates are each counted.
    for (const auto& l : lines_) n += l == text;
    return n;
}

size_t LineCapture::count_prefix(const std::string& prefix) const {
    std::lock_guard lock(*mutex_);
    size_t n = 0;
    // rfind starting at position 0 can only match there, so this is a starts-with test.
    for (const auto& l : lines_) n += l.rfind(prefix, 0) == 0;
    return n;
}

size_t LineCapture::size() const {
    std::lock_guard lock(*mutex_);
    return lines_.size();
}

std::vector<std::string> LineCapture::lines_since(size_t from) const {
    std::lock_guard lock(*mutex_);
    // A start at or past the end gives an empty list instead of an invalid range.
    if (from >= lines_.size()) return {};
    return std::vector<std::string>(lines_.begin() + static_cast<std::ptrdiff_t>(from), lines_.end());
}

size_t LineCapture::count_prefix_since(size_t from, const std::string& prefix) const {
    std::lock_guard lock(*mutex_);
    size_t n = 0;
    for (size_t i = from; i < lines_.size(); ++i) n += lines_[i].rfind(prefix, 0) == 0;
    return n;
}

size_t LineCapture::first_prefix_since(size_t from, const std::string& prefix) const {
    std::lock_guard lock(*mutex_);
    for (size_t i = from; i < lines_.size(); ++i)
        if (lines_[i].rfind(prefix, 0) == 0) return i;
    // size() stands for "no such line", as the header promises.
    return lines_.size();
}

}  // namespace vd::test
