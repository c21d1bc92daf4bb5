/*
 * TCP client for a line-per-message JSON protocol. connect opens a socket within a timeout,
 * installs it as the current Connection with a new generation number, and starts a receive thread.
 * That thread splits the stream into lines, parses each one into a JSON object, queues it and
 * passes it to an optional handler. request and login send a line, then wait on the queue for a
 * reply from the same connection, optionally one with a given action. send reconnects when needed
 * and re-sends the remembered login. Separate mutexes guard the connection and login state, the
 * queue, the handler and the ids. Threads are joined once their work is over, or in the
 * destructor.
 */
#include "network/game_client.h"

#include "network/parsed_size.h"

#include "common/peer_text.h"
#include "common/print_line.h"
#include "core/config.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <typeinfo>

namespace vd {

// One socket. The file descriptor is closed when the last holder (client or receive thread) lets go,
// so a thread never reads from a descriptor number that was reused.
struct GameClient::Connection {
    int fd = -1;
    std::uint64_t generation = 0;  // counts the connections this client opened; 1 for the first
    // Lets the receive loop tell its own shutdown from a server drop, so only a server drop is
    // reported.
    std::atomic<bool> closed_by_us{false};
    Connection(int f, std::uint64_t g) : fd(f), generation(g) {}
    ~Connection() {
        // This runs only when the last shared_ptr holder lets go.
        if (fd >= 0) ::close(fd);
    }
    // shutdown, unlike close, wakes a recv blocked on another thread while the descriptor number
    // stays taken.
    void shut() {
        closed_by_us = true;
        ::shutdown(fd, SHUT_RDWR);
    }
};

namespace {

// Messages older than the longest wait of any request are dropped from the queue when new ones come.
constexpr auto QUEUE_MAX_AGE = std::chrono::seconds(15);

// Counts a request as waiting from before its send to the end of its wait.
class WaitingRequest {
public:
    // push_message reads this count to decide whether the idle message limit applies.
    explicit WaitingRequest(std::atomic<int>& count) : count_(count) { ++count_; }
    ~WaitingRequest() { --count_; }
    WaitingRequest(const WaitingRequest&) = delete;
    WaitingRequest& operator=(const WaitingRequest&) = delete;

private:
    std::atomic<int>& count_;
};

std::string_view trim_line(std::string_view line) {
    const char* ws = " \t\r\n\f\v";
    auto b = line.find_first_not_of(ws);
    // A line of only whitespace gives an empty view.
    if (b == std::string_view::npos) return {};
    auto e = line.find_last_not_of(ws);
    return line.substr(b, e - b + 1);
}

// Connects `fd` to the address within CONNECT_TIMEOUT, giving up early once `stop` is set. Returns
// the failure, or nothing once connected.
std::optional<std::string> connect_within(int fd, const sockaddr* address, socklen_t length,
                                          const std::atomic<bool>& stop) {
    const int flags = ::fcntl(fd, F_GETFL, 0);
    // Non-blocking mode makes connect return EINPROGRESS, so the wait can poll and check stop.
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return std::string(std::strerror(errno));
    if (::connect(fd, address, length) != 0) {
        if (errno != EINPROGRESS) return std::string(std::strerror(errno));
        const auto deadline = std::chrono::steady_clock::now() + GameClient::CONNECT_TIMEOUT;
        for (;;) {
            if (stop.load()) return std::string("client is shutting down");
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::string("connection timed out");
            pollfd p{fd, POLLOUT, 0};
            // Each round waits at most 100 ms, so with 2350 ms left the poll waits 100, and stop
            // is noticed within about that time.
            const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
            if (ready < 0 && errno != EINTR) return std::string(std::strerror(errno));
            if (ready > 0) break;
        }
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return std::string(std::strerror(errno));
        // The socket becomes writable once the connect finishes, whether it succeeded or not;
        // SO_ERROR tells which.
        if (error != 0) return std::string(std::strerror(error));
    }
    // Blocking mode is restored for the receive loop's recv.
    if (::fcntl(fd, F_SETFL, flags) < 0) return std::string(std::strerror(errno));
    return std::nullopt;
}

int open_socket(const std::string& host, int port, const std::atomic<bool>& stop) {
    addrinfo hints{};
    // Only IPv4 addresses are asked for.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (rc != 0) throw std::runtime_error(std::string("cannot resolve ") + host + ": " + gai_strerror(rc));
    std::string last_error = "no address";
    int fd = -1;
    for (addrinfo* a = found; a; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            last_error = std::strerror(errno);
            continue;
        }
        const auto failure = connect_within(fd, a->ai_addr, a->ai_addrlen, stop);
        // The first address that connects wins; otherwise last_error holds the failure of the last
        // address tried.
        if (!failure) break;
        last_error = *failure;
        ::close(fd);
        fd = -1;
    }
    ::freeaddrinfo(found);
    if (fd < 0) throw std::runtime_error(last_error);
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// Writes all bytes within `timeout`: a server that stops reading cannot hold the sender longer.
bool write_all(int fd, const std::string& bytes, std::chrono::milliseconds timeout, std::string& error) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    size_t sent = 0;
    while (sent < bytes.size()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLOUT, 0};
        // Once the deadline has passed, ready is 0 and the write fails with the timeout message
        // without polling.
        const int ready = left.count() > 0 ? ::poll(&p, 1, static_cast<int>(left.count())) : 0;
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            error = "the server took nothing for " +
                    std::to_string(std::chrono::duration_cast<std::chrono::seconds>(timeout).count()) + " s";
            return false;
        }
        // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE; a poll failure
        // leaves n at -1 with poll's errno.
        ssize_t n = ready < 0 ? -1 : ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            error = std::strerror(errno);
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

std::string action_of(const Message& msg) {
    auto a = get_string(msg, "action");
    return a ? *a : std::string();
}

// action_of(msg) == action, without copying the text.
bool action_is(const Message& msg, const std::string& action) {
    const Json* a = find_field(msg, "action");
    // A message without a string action matches only an empty action.
    if (!a || !a->is_string()) return action.empty();
    return a->get_ref<const std::string&>() == action;
}

}  // namespace

GameClient::GameClient() : GameClient(config().SERVER_IP, config().SERVER_PORT) {}

GameClient::GameClient(std::string host, int port)
    : host_(std::move(host)), port_(port) {}

GameClient::~GameClient() {
    {
        // Under the lock a waiting request checks the flag with, so its wake-up cannot be missed.
        std::lock_guard lock(queue_mutex_);
        stopping_ = true;
    }
    // Shutting the socket wakes the receive thread out of recv.
    if (auto conn = current()) conn->shut();
    // Wakes requests blocked in pop_message, which then see stopping_ and return.
    queue_cv_.notify_all();
    std::vector<Worker> threads;
    {
        std::lock_guard lock(conn_mutex_);
        // The threads are taken under the lock but joined outside it, so an ending thread that
        // needs conn_mutex_, as connection_lost does, can finish.
        threads.swap(threads_);
        // The receive thread's own shared_ptr keeps the descriptor open until that thread returns.
        conn_.reset();
    }
    for (auto& w : threads)
        if (w.thread.joinable()) w.thread.join();
}

std::shared_ptr<GameClient::Connection> GameClient::current() const {
    std::lock_guard lock(conn_mutex_);
    return conn_;
}

// Needs both an installed connection and running_, which connection_lost clears when the current
// connection ends.
bool GameClient::connected() const { return current() != nullptr && running_.load(); }

// Returns whether the thread started; start_worker discards that answer.
bool GameClient::run_worker(std::function<void()> body) { return start_thread(std::move(body)); }

bool GameClient::start_thread(std::function<void()> body) {
    std::vector<std::thread> over;
    {
        std::lock_guard lock(conn_mutex_);
        // Once the destructor has taken the threads to join, no new one starts (a re-login thread
        // that reconnects while the client is being destroyed would outlive it).
        if (stopping_) return false;
        // Threads whose work is over (those of lost connections, finished re-logins) are joined here
        // rather than at the end of the run: an ended thread keeps its stack until it is joined.
        // A thread never finds itself among them: its flag is set after its work returns.
        for (auto it = threads_.begin(); it != threads_.end();) {
            if (it->over->load()) {
                over.push_back(std::move(it->thread));
                it = threads_.erase(it);
            } else {
                ++it;
            }
        }
        // The flag is shared, so it outlives whichever of the thread and its record ends first.
        auto flag = std::make_shared<std::atomic<bool>>(false);
        threads_.push_back({std::thread([body = std::move(body), flag] {
                                body();
                                flag->store(true);
                            }),
                            flag});
    }
    // Joined after the lock is released, for the same reason as in the destructor.
    for (std::thread& t : over)
        if (t.joinable()) t.join();
    return true;
}

void GameClient::connect() {
    // Connects are serialised: a second caller waits, then finds connected() true and returns.
    std::lock_guard connecting(connect_mutex_);
    if (connected()) return;
    if (stopping_) throw std::runtime_error("client is shutting down");
    int fd = -1;
    try {
        // stopping_ is passed in, so a connect in progress gives up within one poll round once the
        // destructor begins.
        fd = open_socket(host_, port_, stopping_);
    } catch (const std::exception& e) {
        std::lock_guard status(status_mutex_);
        ++connect_status_.attempts;
        // An exception with an empty message is recorded as "cannot connect".
        connect_status_.error = *e.what() ? e.what() : "cannot connect";
        throw;
    }
    {
        std::lock_guard status(status_mutex_);
        ++connect_status_.attempts;
        connect_status_.error.clear();
    }
    std::shared_ptr<Connection> conn;
    std::shared_ptr<Connection> previous;
    {
        std::lock_guard lock(conn_mutex_);
        // Generations go up by one per connection under the lock, so each connection's number is
        // unique and a later one is always larger.
        conn = std::make_shared<Connection>(fd, ++generation_);
        // Checked again under the lock the destructor takes to shut the current connection: either
        // it sees this connection and shuts it, or this connection is never installed.
        if (stopping_) throw std::runtime_error("client is shutting down");
        previous = std::exchange(conn_, conn);
    }
    // The replaced connection's receive thread then ends, and its connection_lost does nothing
    // because conn_ no longer matches.
    if (previous) previous->shut();
    running_ = true;
    // The thread holds conn, so its socket stays open for as long as the loop runs.
    start_thread([this, conn] { receive_loop(conn); });
    print_line("[+] Connected to server " + host_ + ":" + std::to_string(port_));
    // Re-login runs on its own thread; send, which may have called connect, waits on logged_in for
    // it.
    if (last_login()) start_thread([this] { relogin(); });
}

void GameClient::connection_lost(const std::shared_ptr<Connection>& conn) {
    std::lock_guard lock(conn_mutex_);
    if (conn_ != conn) return;  // an earlier connection never changes the state of a later one
    running_ = false;
    // A login belongs to one connection, so losing it clears the login.
    logged_in_generation_ = 0;
}

bool GameClient::logged_in() const {
    std::lock_guard lock(conn_mutex_);
    // Logged in only on the generation that logged in: after a login on generation 2 and a
    // reconnect to 3, this is false until re-login succeeds.
    return conn_ && logged_in_generation_ == conn_->generation;
}

std::uint64_t GameClient::_generation() const {
    std::lock_guard lock(conn_mutex_);
    return conn_ ? conn_->generation : 0;
}

bool GameClient::_set_logged_in(std::uint64_t generation, bool ok) {
    std::lock_guard lock(conn_mutex_);
    // A reply that came on an earlier connection says nothing about the current one.
    if (!conn_ || conn_->generation != generation || generation == 0) return false;
    logged_in_generation_ = ok ? generation : 0;
    return true;
}

void GameClient::LineFramer::feed(const char* data, size_t size,
                                  const std::function<void(std::string_view)>& on_line,
                                  const std::function<void()>& on_overflow) {
    size_t start = 0;
    // After an overflow, bytes are skipped up to and including the next newline; a chunk with none
    // is dropped whole.
    while (discarding_ && start < size) {
        const void* nl = std::memchr(data + start, '\n', size - start);
        if (!nl) return;
        start = static_cast<size_t>(static_cast<const char*>(nl) - data) + 1;
        discarding_ = false;
    }
    buffer_.append(data + start, size - start);
    size_t begin = 0;
    for (;;) {
        // scanned_ marks how far earlier chunks were searched, so each byte of a long partial line
        // is searched for a newline only once.
        size_t nl = buffer_.find('\n', std::max(scanned_, begin));
        if (nl == std::string::npos) break;
        // The view excludes the newline and is valid only during the call, since buffer_ is erased
        // afterwards.
        on_line(std::string_view(buffer_).substr(begin, nl - begin));
        begin = nl + 1;
        scanned_ = begin;
    }
    // Only the unfinished tail stays, and it has been searched completely.
    buffer_.erase(0, begin);
    scanned_ = buffer_.size();
    // Only an unfinished line can be over the limit here; it is dropped, and the rest of it is
    // skipped in later chunks.
    if (buffer_.size() > MAX_LINE_BYTES) {
        buffer_.clear();
        scanned_ = 0;
        discarding_ = true;
        on_overflow();
    }
}

// Tags the line with the generation current at the time of the call.
void GameClient::handle_line(std::string_view raw) { _handle_line(raw, _generation()); }

void GameClient::_handle_line(std::string_view raw, std::uint64_t generation) {
    const std::string_view line = trim_line(raw);
    if (line.empty()) return;
    auto msg = _parse_line(line);
    if (!msg) return;
    // The generation lets waiting requests ignore replies from other connections.
    msg->generation = generation;
    _deliver(std::move(msg), line);
}

std::shared_ptr<GameClient::Delivered> GameClient::_parse_line(std::string_view line) {
    const std::string text(line);
    if (!valid_utf8(text)) {
        print_line("[!] Failed to process server message: " + printable(text) + " - the line is not valid UTF-8");
        return nullptr;
    }
    auto shared = std::make_shared<Delivered>();
    Message& msg = shared->msg;
    try {
        // Parsing enforces the nesting limit.
        msg = parse_nested_at_most(line, MAX_NESTING);
    } catch (const std::exception& e) {
        print_line("[!] Failed to parse JSON: " + printable(text) + " - " + e.what());
        return nullptr;
    }
    if (!msg.is_object()) {
        print_line("[!] Failed to parse JSON: " + printable(text) + " - not a JSON object");
        return nullptr;
    }
    // The queue charges the larger of the line's length and ParsedSize::of for the parsed value.
    shared->bytes = std::max(line.size(), ParsedSize::of(msg));
    return shared;
}

void GameClient::_deliver(std::shared_ptr<Delivered> shared, std::string_view line) {
    const Message& msg = shared->msg;
    // Whichever way this ends, the receive thread no longer reads the message afterwards.
    struct MarkHandled {
        Delivered& delivered;
        // The release store pairs with the acquire load in pop_message, so the handler's reads
        // come before any move out of the message.
        ~MarkHandled() { delivered.handled.store(true, std::memory_order_release); }
    } mark_handled{*shared};
    std::shared_ptr<const MessageHandler> handler;
    try {
        {
            std::lock_guard lock(handler_mutex_);
            // The handler is copied as a shared_ptr, so a set_on_message during the call cannot
            // destroy the function that is running.
            handler = on_message_;
        }
        // The message is queued before the handler runs, so a waiting request may pop it while the
        // handler still reads it; the handled flag covers that case.
        push_message(shared);
    } catch (const std::exception& e) {
        print_line("[!] Failed to process server message: " + printable(std::string(line)) + " - " + e.what());
        // If queuing fails, the handler is skipped as well.
        return;
    }
    if (!handler || !*handler) return;
    try {
        (*handler)(msg);
    } catch (const std::exception& e) {
        print_line(std::string("[!] Error in on_message handler: ") + e.what());
        print_line(std::string("[!]   raised ") + typeid(e).name() + " while handling \"" + printable(action_of(msg)) + "\"");
    } catch (...) {
        print_line("[!] Error in on_message handler: unknown failure");
        print_line("[!]   raised while handling \"" + printable(action_of(msg)) + "\"");
    }
}

void GameClient::receive_loop(std::shared_ptr<Connection> conn) {
    LineFramer framer;
    char buf[READ_SIZE];
    // The generation is captured once: every line of this connection carries it, even after a
    // newer connection is installed.
    const auto on_line = [this, generation = conn->generation](std::string_view line) { _handle_line(line, generation); };
    const auto on_overflow = [] {
        print_line("[!] Dropped a line from the server longer than " + std::to_string(MAX_LINE_BYTES) + " bytes");
    };
    for (;;) {
        // Blocks until data arrives, the server closes, or shut is called from another thread.
        ssize_t n = ::recv(conn->fd, buf, sizeof buf, 0);
        if (n == 0) {
            if (!conn->closed_by_us) print_line("[!] Server disconnected");
            break;
        }
        if (n < 0) {
            if (errno == EINTR) continue;
            if (!conn->closed_by_us) {
                print_line(std::string("[!] Receive error: ") + std::strerror(errno));
                print_line("[!]   in the receive thread of " + host_ + ":" + std::to_string(port_));
            }
            break;
        }
        framer.feed(buf, static_cast<size_t>(n), on_line, on_overflow);
    }
    // Reached on end of stream or an error; the state changes only if this connection is still
    // current.
    connection_lost(conn);
}

std::shared_ptr<GameClient::Delivered> GameClient::_drop_oldest() {
    // Callers ensure the queue is not empty.
    std::shared_ptr<Delivered> oldest = std::move(response_queue_.front().second);
    response_queue_.pop_front();
    // The subtraction is clamped so that queued_bytes_ never wraps below zero.
    queued_bytes_ -= std::min(queued_bytes_, oldest->bytes);
    return oldest;
}

void GameClient::push_message(std::shared_ptr<Delivered> msg) {
    const auto now = Clock::now();
    size_t dropped_for_room = 0;
    // The limit is read once, so the trimming and the report use the same value.
    const size_t byte_limit = queue_byte_limit_.load();
    {
        std::lock_guard lock(queue_mutex_);
        while (!response_queue_.empty() && now - response_queue_.front().first > QUEUE_MAX_AGE) _drop_oldest();
        if (waiting_requests_.load() == 0)
            while (response_queue_.size() >= QUEUE_IDLE_LIMIT) _drop_oldest();
        // Oldest messages go until the new one fits; an empty queue takes even a message larger
        // than the limit.
        while (!response_queue_.empty() && queued_bytes_ + msg->bytes > byte_limit) {
            _drop_oldest();
            ++dropped_for_room;
        }
        // One report per flood: with a 64 MiB limit, after a drop is reported, later drops are
        // silent until a push finds the queue under 32 MiB without dropping.
        if (dropped_for_room > 0 && dropping_) dropped_for_room = 0;  // this flood was reported already
        else if (dropped_for_room > 0) dropping_ = true;
        else if (queued_bytes_ < byte_limit / 2) dropping_ = false;
        queued_bytes_ += msg->bytes;
        response_queue_.emplace_back(now, std::move(msg));
    }
    queue_cv_.notify_all();
    // Printing happens outside the lock.
    if (dropped_for_room > 0)
        print_line("[!] Message queue over " + std::to_string(byte_limit >> 20) + " MiB: dropped the oldest " +
                   std::to_string(dropped_for_room) + " messages");
}

std::optional<std::pair<Message, std::uint64_t>> GameClient::pop_message(Clock::time_point deadline) {
    std::unique_lock lock(queue_mutex_);
    // wait_until returns false when the deadline passes with the queue still empty and no stop.
    if (!queue_cv_.wait_until(lock, deadline, [&] { return !response_queue_.empty() || stopping_.load(); }))
        return std::nullopt;
    // Woken by stopping_ with nothing queued.
    if (response_queue_.empty()) return std::nullopt;
    std::shared_ptr<Delivered> delivered = _drop_oldest();
    lock.unlock();
    // The handler may still be reading it on the receive thread: then it is copied. (The count of
    // holders would not do: reading it does not order the handler's reads before the move.)
    if (delivered->handled.load(std::memory_order_acquire))
        return std::make_pair(std::move(delivered->msg), delivered->generation);
    // Copied, because the handler may still be reading the message.
    return std::make_pair(delivered->msg, delivered->generation);
}

GameClient::ConnectStatus GameClient::connect_status() const {
    std::lock_guard lock(status_mutex_);
    return connect_status_;
}

void GameClient::start_worker(std::function<void()> job) { start_thread(std::move(job)); }

size_t GameClient::queued_messages() const {
    std::lock_guard lock(queue_mutex_);
    return response_queue_.size();
}

void GameClient::send_json(const Json& data) {
    std::string text;
    try {
        // dump can throw, for example on a string that is not valid UTF-8; then nothing is sent.
        text = data.dump();
    } catch (const std::exception& e) {
        print_line(std::string("[!] Failed to send JSON: ") + e.what());
        return;
    }
    send(text);
}

void GameClient::send(const std::string& message) {
    if (!connected()) {
        try {
            // When a login is remembered, connect also starts a re-login thread.
            connect();
        } catch (const std::exception& e) {
            print_line(std::string("[!] Cannot send: failed to reconnect: ") + e.what());
            return;
        }
        if (last_login() && !logged_in()) {
            // Waits up to 5 s, in 50 ms steps, for that re-login to succeed before sending.
            const auto until = Clock::now() + std::chrono::seconds(5);
            while (!logged_in() && !stopping_ && Clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (!logged_in()) {
                print_line("[!] Cannot send: login did not complete");
                return;
            }
        }
    }
    auto conn = current();
    if (!conn) {
        print_line("[!] Failed to send message: not connected");
        return;
    }
    std::string error;
    bool ok;
    {
        // One writer at a time, so lines from two threads never interleave.
        std::lock_guard lock(send_mutex_);
        // The newline ends the message, matching the line framing of the stream.
        ok = write_all(conn->fd, message + "\n", send_timeout_.load(), error);
    }
    if (!ok) {
        print_line("[!] Failed to send message: " + error);
        // A failed write ends the connection, so the next send reconnects.
        conn->shut();
        connection_lost(conn);
        std::lock_guard lock(conn_mutex_);
        // Cleared only if no newer connection was installed meanwhile.
        if (conn_ == conn) conn_.reset();
    }
}

std::optional<Message> GameClient::request(const std::optional<Json>& data,
                                           const std::optional<std::string>& expect_action, double timeout) {
    // Counted before the send, so an early reply is not trimmed by the idle limit.
    WaitingRequest waiting(waiting_requests_);
    std::uint64_t generation = 0;  // a plain wait takes a reply from any connection
    if (data) {
        send_json(*data);
        // Read after the send, since send may have reconnected and moved to a new generation.
        generation = _generation();  // the connection that carried the request
    }
    return _await_reply(expect_action, timeout, generation);
}

std::optional<Message> GameClient::_await_reply(const std::optional<std::string>& expect, double timeout,
                                                std::uint64_t generation) {
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(std::max(timeout, 0.0)));
    while (!stopping_) {
        auto popped = pop_message(deadline);
        if (!popped) break;
        // Messages from other connections, or with another action, are popped and dropped, not put
        // back.
        if (generation != 0 && popped->second != generation) continue;
        if (!expect || action_is(popped->first, *expect)) return std::move(popped->first);
    }
    // Also reached when the client is stopping.
    print_line("[!] Request timed out");
    return std::nullopt;
}

std::optional<std::pair<std::string, std::string>> GameClient::last_login() const {
    std::lock_guard lock(ids_mutex_);
    return last_login_;
}

std::optional<Message> GameClient::login(const std::string& username, const std::string& password) {
    {
        std::lock_guard lock(ids_mutex_);
        // Stored before the send: if that send reconnects, connect re-logs in with these
        // credentials and send waits for it.
        last_login_ = std::make_pair(username, password);
        features_ = ServerFeatures();
    }
    print_line("[DEBUG] Sending login request for " + username);
    WaitingRequest waiting(waiting_requests_);  // its reply may come before the wait below starts
    Json msg = {{"action", "login"}, {"data", {{"username", username}, {"password", password}}}};
    send_json(msg);
    const std::uint64_t generation = _generation();  // the connection that carried the request
    auto reply = _await_reply("character_list", 5.0, generation);
    print_line("[DEBUG] Login response: " +
               (reply ? printable(reply->dump(-1, ' ', false, Json::error_handler_t::replace)) : std::string("None")));
    // Accepted only if the reply came on the connection that is still current.
    if (reply && action_of(*reply) == "character_list" && _set_logged_in(generation, true)) {
        std::lock_guard lock(ids_mutex_);
        // The user id is reply.user.id, or null when either part is missing.
        user_id_ = object_or_empty(*reply, "user").value("id", Json());
        print_line("[DEBUG] Login successful for " + username);
    } else {
        _set_logged_in(generation, false);
        print_line("[DEBUG] Login failed for " + username);
    }
    return reply;
}

void GameClient::relogin() {
    // One re-login at a time; a second caller then finds logged_in() true and returns.
    std::lock_guard lock(login_lock_);
    auto remembered = last_login();
    if (!remembered || logged_in() || stopping_) return;
    print_line("[*] Re-sending login after reconnect...");
    Json msg = {{"action", "login"}, {"data", {{"username", remembered->first}, {"password", remembered->second}}}};
    WaitingRequest waiting(waiting_requests_);  // its reply may come before the wait below starts
    send_json(msg);
    const std::uint64_t generation = _generation();  // the connection that carried the request
    auto reply = _await_reply("character_list", 5.0, generation);
    if (reply && action_of(*reply) == "character_list" && _set_logged_in(generation, true)) {
        {
            std::lock_guard ids(ids_mutex_);
            user_id_ = object_or_empty(*reply, "user").value("id", Json());
        }
        print_line("[+] Re-login successful");
    } else {
        _set_logged_in(generation, false);
        print_line("[!] Re-login failed");
    }
}

std::optional<Message> GameClient::delete_character(const Json& char_id) {
    if (!connected()) {
        print_line("[!] Cannot delete: client not connected");
        return std::nullopt;
    }
    if (!logged_in()) {
        print_line("[!] Cannot delete: user not logged in");
        return std::nullopt;
    }
    return request(Json{{"action", "delete_character"}, {"data", {{"char_id", char_id}}}}, "delete_character_ok", 5.0);
}

void GameClient::close() {
    // running_ is cleared first, so connected() turns false before the connection is dropped.
    running_ = false;
    {
        std::lock_guard lock(ids_mutex_);
        user_id_ = Json();
        features_ = ServerFeatures();
    }
    std::shared_ptr<Connection> conn;
    {
        std::lock_guard lock(conn_mutex_);
        conn = std::exchange(conn_, nullptr);
        logged_in_generation_ = 0;
    }
    // The receive thread's later connection_lost does nothing, since conn_ no longer matches.
    if (conn) conn->shut();
}

void GameClient::set_on_message(MessageHandler handler) {
    std::lock_guard lock(handler_mutex_);
    // An empty handler is stored as null, so _deliver skips it.
    on_message_ = handler ? std::make_shared<const MessageHandler>(std::move(handler)) : nullptr;
}

MessageHandler GameClient::on_message() const {
    std::lock_guard lock(handler_mutex_);
    return on_message_ ? *on_message_ : MessageHandler();
}

Json GameClient::user_id() const {
    std::lock_guard lock(ids_mutex_);
    return user_id_;
}

Json GameClient::char_id() const {
    std::lock_guard lock(ids_mutex_);
    return char_id_;
}

void GameClient::set_char_id(Json id) {
    std::lock_guard lock(ids_mutex_);
    char_id_ = std::move(id);
}

ServerFeatures GameClient::server_features() const {
    std::lock_guard lock(ids_mutex_);
    return features_;
}

void GameClient::adopt_features(const Json& enter_reply) {
    ServerFeatures features = ServerFeatures::from_enter_reply(enter_reply);
    const std::optional<Json> line = features.client_message();
    {
        std::lock_guard lock(ids_mutex_);
        features_ = std::move(features);
    }
    // Sent after the features are stored, outside the ids lock.
    if (line) send_json(*line);
}

}  // namespace vd
