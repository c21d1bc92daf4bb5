/*
 * Holds server messages between the receive thread and the main thread behind one mutex, with a
 * cap on both their count and their parsed size. push queues a message or drops it, take_all
 * drains everything and re-arms the overflow report, and close makes every later push fail.
 */
#include "world/world_inbox.h"

#include "common/print_line.h"
#include "network/parsed_size.h"

namespace vd {

bool WorldInbox::push(const Json& message) {
    bool report = false;
    // The size is measured before the lock is taken, so walking the message does not hold up
    // take_all.
    const std::size_t bytes = ParsedSize::of(message);
    {
        std::lock_guard lock(mutex_);
        if (closed_) return false;
        if (pending_.size() < MAX_PENDING && pending_bytes_ + bytes <= MAX_PENDING_BYTES) {
            pending_.push_back(message);
            pending_bytes_ += bytes;
            return true;
        }
        // Only the first drop since the last take_all is reported, and the line is printed after
        // the lock is released.
        report = !overflow_reported_;
        overflow_reported_ = true;
    }
    if (report) print_line("[!] Too many unhandled server messages; dropping new ones");
    return false;
}

std::deque<Json> WorldInbox::take_all() {
    std::lock_guard lock(mutex_);
    std::deque<Json> out;
    out.swap(pending_);
    pending_bytes_ = 0;
    overflow_reported_ = false;
    return out;
}

void WorldInbox::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    // close also discards what is waiting, so nothing queued before it is ever applied.
    pending_.clear();
    pending_bytes_ = 0;
}

std::size_t WorldInbox::size() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

std::size_t WorldInbox::bytes() const {
    std::lock_guard lock(mutex_);
    return pending_bytes_;
}

bool WorldInbox::closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

}  // namespace vd
