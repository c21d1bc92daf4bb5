#pragma once
// One client connection: reads lines, writes queued lines in order, and carries the login state.
// Every member runs on the server's event-loop thread.
//
// Lines sent while a write is in flight, or while a busy connection waits for its flush interval,
// are appended to one pending buffer that goes out in a single write: a connection that receives
// many small lines costs a few system calls, not one per line.
#include "common/json_util.h"
#include "server/net/asio_config.h"
#include "server/net/feature_opt_in.h"
#include "server/net/flush_scheduler.h"
#include "server/net/line_buffer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vd {

// One outgoing line (JSON text plus the line feed), shared by every session it goes to.
using SharedLine = std::shared_ptr<const std::string>;
SharedLine make_line(const Json& message);

class Session;
using SessionPtr = std::shared_ptr<Session>;

struct SessionCallbacks {
    std::function<void(const SessionPtr&, std::string&&)> on_line;
    std::function<void(const SessionPtr&)> on_overflow;
    std::function<void(const SessionPtr&)> on_closed;
};

class Session : public std::enable_shared_from_this<Session> {
public:
    // A peer that lets this much output pile up is dropped.
    static constexpr std::size_t MAX_QUEUED_BYTES = 32u * 1024u * 1024u;
    // A write buffer grown beyond this by a burst is given back once written.
    static constexpr std::size_t KEEP_BUFFER_BYTES = 64u * 1024u;

    // Without a scheduler, every flush is only deferred to the end of the current handler.
    Session(asio::ip::tcp::socket socket, std::uint64_t id, const SessionCallbacks& callbacks,
            FlushScheduler* flusher = nullptr);

    void start();
    void send(SharedLine line);
    void send_json(const Json& message) { send(make_line(message)); }
    // Stops reading and closes once everything queued has been written.
    void close_after_flush();
    // Closes at once; queued output is dropped.
    void close();
    // Writes what is pending now, unless a write is in flight (its completion writes the rest).
    void flush();

    std::uint64_t id() const { return id_; }
    bool is_open() const { return !closed_; }

    // Login state of this connection.
    std::optional<long long> account_id;
    std::string username;
    std::optional<long long> char_id;  // the character in the world, once entered
    bool login_pending = false;
    std::uint64_t entry_ticket = 0;  // counts "select_character" requests; a waiting entry checks it
    // The protocol additions this connection opted in to for its stay in the world.
    FeatureOptIn features;

private:
    void _do_read();
    void _request_flush();

    asio::ip::tcp::socket socket_;
    std::uint64_t id_;
    const SessionCallbacks& callbacks_;
    std::array<char, 8192> read_buf_{};
    LineBuffer lines_;
    FlushScheduler* flusher_;
    std::string pending_;   // lines queued since the last write started
    std::string writing_buf_;  // the bytes of the write in flight
    FlushScheduler::Clock::time_point last_write_{};
    bool writing_ = false;
    bool flush_requested_ = false;
    bool closing_ = false;
    bool closed_ = false;
};

}  // namespace vd
