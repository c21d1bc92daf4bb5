#pragma once
// A scripted TCP server on 127.0.0.1 (a free port) for tests: records every line each client sends,
// lets the test send raw bytes, answer lines through a script, and close connections.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vd::test {

class LoopbackServer {
public:
    // Called on the server's thread for each line a client sends: (server, connection index, line).
    using Script = std::function<void(LoopbackServer&, int, const std::string&)>;

    explicit LoopbackServer(Script script = nullptr);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    int connection_count() const;
    // Waits until at least n connections were accepted.
    bool wait_for_connections(int n, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Waits until connection `conn` has sent at least n lines.
    bool wait_for_lines(int conn, size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Waits until at least n lines have arrived over all connections.
    bool wait_for_total_lines(size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    std::vector<std::string> lines(int conn) const;
    // Every line of every connection, in arrival order.
    std::vector<std::string> all_lines() const;

    void send_raw(int conn, const std::string& bytes);
    void send_line(int conn, const std::string& json_text) { send_raw(conn, json_text + "\n"); }
    void close_connection(int conn);

private:
    struct Client {
        int fd = -1;
        std::vector<std::string> lines;
        std::thread reader;
        bool open = true;
    };
    void accept_loop();
    void read_loop(int index, int fd);

    Script script_;
    int listen_fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::unique_ptr<Client>> clients_;
    std::vector<std::string> all_lines_;
    std::thread acceptor_;
};

// Collects printed lines for the lifetime of the object.
class LineCapture {
public:
    LineCapture();
    ~LineCapture();
    std::vector<std::string> lines() const;
    size_t count(const std::string& text) const;          // lines equal to text
    size_t count_prefix(const std::string& prefix) const;  // lines starting with prefix
    // The same from line `from` on, without copying what came before (a capture may hold megabytes
    // of echoed hostile lines, and a copy holds every printing thread up while it runs).
    size_t size() const;
    std::vector<std::string> lines_since(size_t from) const;
    size_t count_prefix_since(size_t from, const std::string& prefix) const;
    // The index of the first line from `from` on that starts with `prefix`; size() when none.
    size_t first_prefix_since(size_t from, const std::string& prefix) const;

private:
    static void sink(std::string_view line, void* self);
    // On the heap: libstdc++'s std::mutex ends without telling the thread sanitizer, which would take
    // a later mutex at the same stack address (a client's, taken before printing) for this one (taken
    // while printing) and report a lock-order cycle that does not exist.
    std::unique_ptr<std::mutex> mutex_ = std::make_unique<std::mutex>();
    std::vector<std::string> lines_;
};

}  // namespace vd::test
