/*
 * Runs one connection's input and output on asio. A read loop feeds a LineBuffer and hands each
 * line to the callbacks. Each send appends to pending_, and a flush swaps pending_ into
 * writing_buf_ for one async_write. The flags reading_, writing_, flush_requested_, closing_,
 * closed_ and overflowed_ keep at most one read and one write in flight, and they stop each stage
 * once the session is closing or closed. Read, write and posted handlers hold a shared_ptr to the
 * session, so it outlives them; the login timer holds only a weak one.
 */
#include "server/net/session.h"

#include "common/peer_text.h"

#include <string>
#include <vector>

namespace vd {

SharedLine make_line(const Json& message) {
    // No indentation keeps the text on one line, and invalid UTF-8 is replaced instead of
    // throwing; the line feed added next frames the line for the peer.
    auto text = std::make_shared<std::string>(message.dump(-1, ' ', false, Json::error_handler_t::replace));
    text->push_back('\n');
    return text;
}

Session::Session(asio::ip::tcp::socket socket, std::uint64_t id, const SessionCallbacks& callbacks,
                 FlushScheduler* flusher, SessionLimits limits)
    : socket_(std::move(socket)), id_(id), callbacks_(callbacks), flusher_(flusher), limits_(limits) {
    // With an error code, a peer that is already gone leaves address_ empty instead of throwing.
    asio::error_code ec;
    const auto peer = socket_.remote_endpoint(ec);
    if (!ec) address_ = peer.address().to_string();
}

void Session::start() {
    asio::error_code ec;
    socket_.set_option(asio::ip::tcp::no_delay(true), ec);
    _start_login_timer();
    _do_read();
}

void Session::_note_limit(std::string_view kind, const std::string& line) {
    if (callbacks_.on_limit) callbacks_.on_limit(kind, line);
}

void Session::_start_login_timer() {
    // A login timeout of zero or less means no timer is started.
    if (limits_.login_timeout <= 0) return;
    login_timer_ = std::make_unique<asio::steady_timer>(socket_.get_executor());
    // Seconds as a double become a steady_clock duration, so 2.5 waits two and a half seconds.
    login_timer_->expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(limits_.login_timeout)));
    std::weak_ptr<Session> weak = weak_from_this();
    login_timer_->async_wait([weak](const asio::error_code& ec) {
        auto self = weak.lock();
        // A cancelled wait (close() cancels it), a session already destroyed or closed, or one
        // that has logged in by now, ends the handler with nothing to do.
        if (ec || !self || self->closed_ || self->account_id) return;
        self->_note_limit("login_timeout", "[Server] Connection from " + self->address_ + " closed: no login within " +
                                                number_json(self->limits_.login_timeout).dump() + " s");
        self->close();
    });
}

void Session::_do_read() {
    if (reading_ || closed_ || closing_) return;
    reading_ = true;
    auto self = shared_from_this();
    socket_.async_read_some(asio::buffer(read_buf_), [self](const asio::error_code& ec, std::size_t n) {
        self->reading_ = false;
        if (ec || self->closed_) {
            self->close();
            return;
        }
        // After an overflow or close_after_flush, incoming data is dropped and the read loop is
        // not restarted.
        if (self->closing_ || self->overflowed_) return;
        std::vector<std::string> lines;
        const bool ok = self->lines_.feed(std::string_view(self->read_buf_.data(), n), lines);
        for (auto& line : lines) {
            // A callback may close or overflow the session partway through a batch; the remaining
            // lines are then dropped.
            if (self->closed_ || self->closing_ || self->overflowed_) return;
            self->callbacks_.on_line(self, std::move(line));
        }
        // The lines before the one over the cap have already been delivered; on_overflow decides
        // what happens to the session.
        if (!ok) {
            if (!self->closed_ && !self->closing_) self->callbacks_.on_overflow(self);
            return;
        }
        if (self->closed_ || self->closing_ || self->overflowed_) return;
        // With more than read_pause bytes queued, no new read is started; _resume_reading restarts
        // the loop after a write completes.
        if (self->queued_bytes() > self->limits_.read_pause) {
            // The peer does not take what it asked for: it is heard again once it has.
            self->read_paused_ = true;
            self->_note_limit("read_pause", "[Server] Connection from " + self->address_ + " not read: over " +
                                                std::to_string(self->limits_.read_pause) + " bytes of output queued");
            return;
        }
        self->_do_read();
    });
}

void Session::_resume_reading() {
    // This is called from every completed write, and it restarts reading only once queued_bytes()
    // is back at or below read_pause.
    if (!read_paused_ || closed_ || closing_ || queued_bytes() > limits_.read_pause) return;
    read_paused_ = false;
    _do_read();
}

void Session::send(SharedLine line) {
    if (closed_ || overflowed_ || !line) return;
    pending_.append(*line);
    // The cap depends on login: pre_login_output_cap applies until account_id is set, and
    // output_cap after that.
    if (queued_bytes() > (account_id ? limits_.output_cap : limits_.pre_login_output_cap)) {
        _overflow();
        return;
    }
    _request_flush();
}

void Session::_overflow() {
    overflowed_ = true;
    // Queued output is discarded, and since overflowed_ is set, later sends return at once.
    pending_.clear();
    _note_limit("output_cap", "[Server] Connection from " + address_ + " dropped: over " +
                                  std::to_string(account_id ? limits_.output_cap : limits_.pre_login_output_cap) +
                                  " bytes of output queued");
    // The caller may be walking the world's players: the session leaves the world later.
    asio::post(socket_.get_executor(), [self = shared_from_this()] { self->close(); });
}

void Session::_request_flush() {
    // Only one flush request may be outstanding; a write in flight requests the next flush from
    // its completion.
    if (writing_ || flush_requested_ || closed_) return;
    flush_requested_ = true;
    auto self = shared_from_this();
    // If the last write started less than an interval ago, the scheduler delays the flush so that
    // more lines join it; otherwise the flush is posted.
    if (flusher_ && FlushScheduler::Clock::now() - last_write_ < flusher_->interval()) {
        flusher_->schedule(std::move(self), last_write_);
        return;
    }
    // Idle connection: write once the current handler is done, with everything it queued.
    asio::post(socket_.get_executor(), [self = std::move(self)] { self->flush(); });
}

void Session::flush() {
    flush_requested_ = false;
    if (closed_ || writing_) return;
    if (pending_.empty()) {
        if (closing_) close();
        return;
    }
    writing_ = true;
    // Swapping reuses the capacity of both buffers; lines sent during the write collect in the
    // emptied pending_.
    writing_buf_.swap(pending_);
    pending_.clear();
    last_write_ = FlushScheduler::Clock::now();
    auto self = shared_from_this();
    asio::async_write(socket_, asio::buffer(writing_buf_), [self](const asio::error_code& ec, std::size_t) {
        self->writing_ = false;
        self->writing_buf_.clear();
        // clear() keeps the capacity, so a buffer grown past KEEP_BUFFER_BYTES is freed by
        // swapping it with an empty string.
        if (self->writing_buf_.capacity() > KEEP_BUFFER_BYTES) std::string().swap(self->writing_buf_);
        // If the session closed during the write, lines queued meanwhile are dropped and nothing
        // more runs.
        if (self->closed_) {
            self->pending_.clear();
            return;
        }
        if (ec) {
            self->close();
            return;
        }
        if (!self->pending_.empty()) {
            self->_request_flush();
        } else if (self->closing_) {
            self->close();
            return;
        }
        self->_resume_reading();
    });
}

void Session::close_after_flush() {
    if (closed_) return;
    closing_ = true;
    if (writing_) return;  // the write's completion closes once nothing is pending
    if (pending_.empty()) {
        close();
        return;
    }
    _request_flush();
}

void Session::close() {
    // A second call returns at once, so on_closed fires at most once per session.
    if (closed_) return;
    closed_ = true;
    if (login_timer_) login_timer_->cancel();
    asio::error_code ec;
    // Shutdown and close errors are ignored, because the socket is being discarded either way.
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    socket_.close(ec);
    pending_.clear();  // the buffer of an unfinished write stays until its completion
    if (callbacks_.on_closed) callbacks_.on_closed(shared_from_this());
}

}  // namespace vd
