#pragma once
// One client connection: reads lines, writes queued lines in order, and carries the login state.
// Every member runs on the server's event-loop thread.
#include "common/json_util.h"
#include "server/net/line_buffer.h"

#include <asio.hpp>

#include <array>
#include <cstdint>
#include <deque>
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

    Session(asio::ip::tcp::socket socket, std::uint64_t id, const SessionCallbacks& callbacks);

    void start();
    void send(SharedLine line);
    void send_json(const Json& message) { send(make_line(message)); }
    // Stops reading and closes once everything queued has been written.
    void close_after_flush();
    // Closes at once; queued output is dropped.
    void close();

    std::uint64_t id() const { return id_; }
    bool is_open() const { return !closed_; }

    // Login state of this connection.
    std::optional<long long> account_id;
    std::string username;
    std::optional<long long> char_id;  // the character in the world, once entered
    bool login_pending = false;

private:
    void _do_read();
    void _do_write();

    asio::ip::tcp::socket socket_;
    std::uint64_t id_;
    const SessionCallbacks& callbacks_;
    std::array<char, 8192> read_buf_{};
    LineBuffer lines_;
    std::deque<SharedLine> queue_;
    std::size_t queued_bytes_ = 0;
    std::size_t in_flight_ = 0;
    bool writing_ = false;
    bool closing_ = false;
    bool closed_ = false;
};

}  // namespace vd
