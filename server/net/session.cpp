#include "server/net/session.h"

#include <vector>

namespace vd {

SharedLine make_line(const Json& message) {
    auto text = std::make_shared<std::string>(message.dump(-1, ' ', false, Json::error_handler_t::replace));
    text->push_back('\n');
    return text;
}

Session::Session(asio::ip::tcp::socket socket, std::uint64_t id, const SessionCallbacks& callbacks)
    : socket_(std::move(socket)), id_(id), callbacks_(callbacks) {}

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
    queued_bytes_ += line->size();
    queue_.push_back(std::move(line));
    if (queued_bytes_ > MAX_QUEUED_BYTES) {
        close();
        return;
    }
    if (!writing_) _do_write();
}

void Session::_do_write() {
    if (queue_.empty()) {
        if (closing_) close();
        return;
    }
    writing_ = true;
    std::vector<asio::const_buffer> buffers;
    const std::size_t count = std::min<std::size_t>(queue_.size(), 256);
    buffers.reserve(count);
    for (std::size_t i = 0; i < count; ++i) buffers.push_back(asio::buffer(*queue_[i]));
    in_flight_ = count;
    auto self = shared_from_this();
    asio::async_write(socket_, buffers, [self](const asio::error_code& ec, std::size_t) {
        self->writing_ = false;
        if (self->closed_) {
            self->queue_.clear();
            self->queued_bytes_ = 0;
            return;
        }
        if (ec) {
            self->close();
            return;
        }
        for (std::size_t i = 0; i < self->in_flight_ && !self->queue_.empty(); ++i) {
            self->queued_bytes_ -= self->queue_.front()->size();
            self->queue_.pop_front();
        }
        self->in_flight_ = 0;
        self->_do_write();
    });
}

void Session::close_after_flush() {
    if (closed_) return;
    closing_ = true;
    if (!writing_) _do_write();
}

void Session::close() {
    if (closed_) return;
    closed_ = true;
    asio::error_code ec;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    socket_.close(ec);
    if (!writing_) {  // an unfinished write still refers to the queued lines
        queue_.clear();
        queued_bytes_ = 0;
    }
    if (callbacks_.on_closed) callbacks_.on_closed(shared_from_this());
}

}  // namespace vd
