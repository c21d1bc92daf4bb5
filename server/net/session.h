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
#include <string_view>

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
    // A limit acted on the connection: `kind` names the limit, `line` says what happened (the log).
    std::function<void(std::string_view kind, const std::string& line)> on_limit;
};

// How much one connection may hold the server up.
struct SessionLimits {
    // A logged-in peer that lets this much output pile up is dropped.
    std::size_t output_cap = 32u * 1024u * 1024u;
    // The same before the login: a stranger is held to much less.
    std::size_t pre_login_output_cap = 64u * 1024u;
    // While more than this is queued, nothing more is read from the peer.
    std::size_t read_pause = 1024u * 1024u;
    // A connection that has not logged in after this many seconds is closed (0: never).
    double login_timeout = 30.0;
};

class Session : public std::enable_shared_from_this<Session> {
public:
    // A write buffer grown beyond this by a burst is given back once written.
    static constexpr std::size_t KEEP_BUFFER_BYTES = 64u * 1024u;

    // Without a scheduler, every flush is only deferred to the end of the current handler.
    Session(asio::ip::tcp::socket socket, std::uint64_t id, const SessionCallbacks& callbacks,
            FlushScheduler* flusher = nullptr, SessionLimits limits = {});

    void start();
    // Queues a line. Never closes the connection on the spot (callers may be walking the world):
    // a peer over its output cap is marked, gets nothing more, and is closed from the event loop.
    void send(SharedLine line);
    void send_json(const Json& message) { send(make_line(message)); }
    // Stops reading and closes once everything queued has been written.
    void close_after_flush();
    // Changes the limits from now on.
    void set_limits(const SessionLimits& limits) { limits_ = limits; }
    // Closes at once; queued output is dropped.
    void close();
    // Writes what is pending now, unless a write is in flight (its completion writes the rest).
    void flush();

    std::uint64_t id() const { return id_; }
    bool is_open() const { return !closed_; }
    // Over its output cap: closing, and sent nothing more.
    bool overflowed() const { return overflowed_; }
    // Output queued and not yet taken by the system.
    std::size_t queued_bytes() const { return pending_.size() + writing_buf_.size(); }
    // Whether reading waits for the peer to take its output.
    bool reading_paused() const { return read_paused_; }
    // The peer's address, as accepted.
    const std::string& address() const { return address_; }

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
    void _overflow();
    void _note_limit(std::string_view kind, const std::string& line);
    void _start_login_timer();
    // Reading goes on once the peer has taken enough of its output.
    void _resume_reading();

    asio::ip::tcp::socket socket_;
    std::uint64_t id_;
    const SessionCallbacks& callbacks_;
    std::array<char, 8192> read_buf_{};
    LineBuffer lines_;
    FlushScheduler* flusher_;
    SessionLimits limits_;
    std::string address_;
    std::unique_ptr<asio::steady_timer> login_timer_;
    std::string pending_;   // lines queued since the last write started
    std::string writing_buf_;  // the bytes of the write in flight
    FlushScheduler::Clock::time_point last_write_{};
    bool writing_ = false;
    bool flush_requested_ = false;
    bool closing_ = false;
    bool closed_ = false;
    bool overflowed_ = false;
    bool read_paused_ = false;
    bool reading_ = false;  // a read is in flight
};

}  // namespace vd
