#pragma once
// The one connection to the game server: newline-terminated JSON objects over TCP, a receive
// thread that queues every message and hands it to the installed handler, requests with
// time-outs, and reconnection with re-login on the next send.
#include "common/json_util.h"
#include "network/server_features.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vd {

using Message = Json;
using MessageHandler = std::function<void(const Message&)>;

class GameClient {
public:
    // A received line longer than this is dropped (with one printed line); the connection stays.
    static constexpr size_t MAX_LINE_BYTES = 1 << 20;
    static constexpr size_t READ_SIZE = 4096;
    // While no request waits, the response queue keeps only this many of the newest messages. During
    // play nothing takes from it, and on a crowded map a longer queue would hold thousands of parsed
    // messages, each freed long after its cache lines went cold (a reply is never dropped: a request
    // counts as waiting from before its send).
    static constexpr size_t QUEUE_IDLE_LIMIT = 8;
    // The queue never holds messages whose parsed size (ParsedSize) sums to more than this; the oldest
    // go first (one printed line).
    static constexpr size_t QUEUE_BYTE_LIMIT = size_t{64} << 20;
    // A message of this protocol nests fewer than 10 levels; a line nested deeper is skipped.
    static constexpr int MAX_NESTING = 64;
    // Opening a connection gives up after this long; a send that the server does not take for this
    // long counts as a lost connection.
    static constexpr std::chrono::seconds CONNECT_TIMEOUT{5};
    static constexpr std::chrono::seconds SEND_TIMEOUT{5};

    GameClient();  // host and port from the configuration
    GameClient(std::string host, int port);
    ~GameClient();
    GameClient(const GameClient&) = delete;
    GameClient& operator=(const GameClient&) = delete;

    // Opens the connection and starts its receive thread; nothing when already connected.
    // Throws std::runtime_error when the connection cannot be opened.
    void connect();
    bool connected() const;

    void send_json(const Json& data);
    void send(const std::string& message);
    std::optional<Message> request(const std::optional<Json>& data,
                                   const std::optional<std::string>& expect_action, double timeout = 5.0);
    std::optional<Message> login(const std::string& username, const std::string& password);
    std::optional<Message> delete_character(const Json& char_id);
    void close();

    // Runs `body` on a thread of this connection's own; the destructor wakes any request or connect it
    // waits in and joins it. False (and nothing runs) once the connection is being destroyed.
    bool run_worker(std::function<void()> body);

    void set_on_message(MessageHandler handler);
    MessageHandler on_message() const;

    // True when the current connection carried a successful login.
    bool logged_in() const;
    Json user_id() const;
    Json char_id() const;
    void set_char_id(Json id);
    // The additions agreed with the server for the character in the world; none before the first
    // "enter_game_ok" and after a new login.
    ServerFeatures server_features() const;
    // Keeps the additions an "enter_game_ok" reply announces and, when this client shares any,
    // tells the server with one "client_features" line.
    void adopt_features(const Json& enter_reply);
    // A send that the server does not take within this time counts as a lost connection (SEND_TIMEOUT
    // unless a test sets another).
    void set_send_timeout(std::chrono::milliseconds timeout) { send_timeout_ = timeout; }
    // The queue's byte limit (QUEUE_BYTE_LIMIT unless a test sets a smaller one, in whole MiB).
    void set_queue_byte_limit(size_t bytes) { queue_byte_limit_ = bytes; }
    const std::string& host() const { return host_; }
    int port() const { return port_; }
    size_t queued_messages() const;

    // The outcome of the latest attempt to open a connection: screens tell the player when the
    // server cannot be reached. `attempts` counts the attempts (0: none yet); `error` is empty
    // when the latest one connected.
    struct ConnectStatus {
        unsigned long attempts = 0;
        std::string error;
        bool failed() const { return attempts > 0 && !error.empty(); }
    };
    ConnectStatus connect_status() const;
    // Runs `job` on a thread of the client's own: it ends before the client does, and once the client
    // is being destroyed its waits end at once.
    void start_worker(std::function<void()> job);
    // The screens' waits take turns on the connection: one that must have it alone locks this
    // exclusively, ones that may run side by side share it (ServerWait).
    std::shared_mutex& wait_turns() { return wait_turns_; }

    // Splits a byte stream into trimmed, non-empty lines (exposed for tests, fuzzing and benchmarks).
    class LineFramer {
    public:
        // Appends bytes and calls on_line for each complete line, on_overflow for each dropped long line.
        void feed(const char* data, size_t size, const std::function<void(std::string_view)>& on_line,
                  const std::function<void()>& on_overflow);

    private:
        std::string buffer_;
        size_t scanned_ = 0;
        bool discarding_ = false;
    };
    // Parses one line and hands it on like the receive thread does (queue, then handler).
    void handle_line(std::string_view line);

private:
    struct Connection;
    using Clock = std::chrono::steady_clock;

    // A parsed message, shared by the queue and the handler. The receive thread sets `handled` once
    // the handler is done with it; a request that takes it from the queue before then copies it.
    struct Delivered {
        Message msg;
        size_t bytes = 0;  // its parsed size (ParsedSize), never less than its line's length
        std::uint64_t generation = 0;  // of the connection that carried it
        std::atomic<bool> handled{false};
    };

    void receive_loop(std::shared_ptr<Connection> conn);
    // The message of a trimmed line, or nothing (with a printed line) when it is not a JSON object.
    std::shared_ptr<Delivered> _parse_line(std::string_view line);
    // Queues the message, then hands it to the handler.
    void _deliver(std::shared_ptr<Delivered> delivered, std::string_view line);
    void relogin();
    void connection_lost(const std::shared_ptr<Connection>& conn);
    std::shared_ptr<Connection> current() const;
    // The generation of the current connection (0 without one).
    std::uint64_t _generation() const;
    // Records a login's outcome for connection `generation`; false when that is no longer the current one.
    bool _set_logged_in(std::uint64_t generation, bool ok);
    std::optional<std::pair<std::string, std::string>> last_login() const;
    // The queue and the handler share one parsed message.
    void push_message(std::shared_ptr<Delivered> msg);
    // The oldest queued message with its connection's generation, or nothing at the deadline.
    std::optional<std::pair<Message, std::uint64_t>> pop_message(Clock::time_point deadline);
    // Waits for a message with the action `expect` (any, when none), dropping the others; when
    // `generation` is not 0, only one that came on that connection counts: a reply left over from an
    // earlier connection never answers a request sent on a later one.
    std::optional<Message> _await_reply(const std::optional<std::string>& expect, double timeout,
                                        std::uint64_t generation);
    void _handle_line(std::string_view line, std::uint64_t generation);
    // Takes the oldest message off the queue; queue_mutex_ is held.
    std::shared_ptr<Delivered> _drop_oldest();
    bool start_thread(std::function<void()> body);

    std::string host_;
    int port_;

    mutable std::mutex conn_mutex_;  // guards conn_, the generations and threads_
    std::mutex connect_mutex_;       // one connect at a time
    std::mutex send_mutex_;          // one whole line at a time
    std::mutex login_lock_;          // one re-login at a time
    std::shared_mutex wait_turns_;
    std::shared_ptr<Connection> conn_;
    std::uint64_t generation_ = 0;            // of the last connection opened
    std::uint64_t logged_in_generation_ = 0;  // the connection a login succeeded on; 0 for none
    // The receive and re-login threads; each one's flag is set when its work is over, and the next
    // thread started joins the ones that are over, so that reconnects do not pile them up.
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> over;
    };
    std::vector<Worker> threads_;

    std::atomic<bool> running_{false};
    std::atomic<bool> stopping_{false};

    mutable std::mutex status_mutex_;
    ConnectStatus connect_status_;

    mutable std::mutex ids_mutex_;
    Json user_id_;
    Json char_id_;
    ServerFeatures features_;
    std::optional<std::pair<std::string, std::string>> last_login_;

    mutable std::mutex handler_mutex_;
    std::shared_ptr<const MessageHandler> on_message_;

    mutable std::mutex queue_mutex_;
    std::condition_variable queue_cv_;
    std::deque<std::pair<Clock::time_point, std::shared_ptr<Delivered>>> response_queue_;
    size_t queued_bytes_ = 0;
    bool dropping_ = false;  // set from a drop for lack of room until the queue is half empty again
    // Requests between their send and the end of their wait. While there are none, nobody can be
    // owed a reply, and the queue keeps only its newest messages.
    std::atomic<int> waiting_requests_{0};
    std::atomic<std::chrono::milliseconds> send_timeout_{SEND_TIMEOUT};
    std::atomic<size_t> queue_byte_limit_{QUEUE_BYTE_LIMIT};
};

}  // namespace vd
