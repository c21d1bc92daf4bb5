#include "server/net/session.h"

#include <string>
#include <vector>

namespace vd {

SharedLine make_line(const Json& message) {
    auto text = std::make_shared<std::string>(message.dump(-1, ' ', false, Json::error_handler_t::replace));
    text->push_back('\n');
    return text;
}

Session::Session(asio::ip::tcp::socket socket, std::uint64_t id, const SessionCallbacks& callbacks,
                 FlushScheduler* flusher)
    : socket_(std::move(socket)), id_(id), callbacks_(callbacks), flusher_(flusher) {}

void Session::start() {
    asio::error_code ec;
    socket_.set_option(asio::ip::tcp::no_delay(true), ec);
    _do_read();
}

void Session::_do_read() {
    auto self = shared_from_this();
    socket_.async_read_some(asio::buffer(read_buf_), [self](const asio::error_code& ec, std::size_t n) {
        if (ec || self->closed_) {
            self->close();
            return;
        }
        if (self->closing_) return;
        std::vector<std::string> lines;
        const bool ok = self->lines_.feed(std::string_view(self->read_buf_.data(), n), lines);
        for (auto& line : lines) {
            if (self->closed_ || self->closing_) return;
            self->callbacks_.on_line(self, std::move(line));
        }
        if (!ok) {
            if (!self->closed_ && !self->closing_) self->callbacks_.on_overflow(self);
            return;
        }
        if (!self->closed_ && !self->closing_) self->_do_read();
    });
}

void Session::send(SharedLine line) {
    if (closed_ || !line) return;
    pending_.append(*line);
    if (pending_.size() + writing_buf_.size() > MAX_QUEUED_BYTES) {
        close();
        return;
    }
    _request_flush();
}

void Session::_request_flush() {
    if (writing_ || flush_requested_ || closed_) return;
    flush_requested_ = true;
    auto self = shared_from_this();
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
    writing_buf_.swap(pending_);
    pending_.clear();
    last_write_ = FlushScheduler::Clock::now();
    auto self = shared_from_this();
    asio::async_write(socket_, asio::buffer(writing_buf_), [self](const asio::error_code& ec, std::size_t) {
        self->writing_ = false;
        self->writing_buf_.clear();
        if (self->writing_buf_.capacity() > KEEP_BUFFER_BYTES) std::string().swap(self->writing_buf_);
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
        }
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
    if (closed_) return;
    closed_ = true;
    asio::error_code ec;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    socket_.close(ec);
    pending_.clear();  // the buffer of an unfinished write stays until its completion
    if (callbacks_.on_closed) callbacks_.on_closed(shared_from_this());
}

}  // namespace vd
