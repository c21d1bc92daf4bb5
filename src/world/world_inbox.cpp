#include "world/world_inbox.h"

#include "common/print_line.h"

namespace vd {

bool WorldInbox::push(const Json& message) {
    bool report = false;
    {
        std::lock_guard lock(mutex_);
        if (closed_) return false;
        if (pending_.size() < MAX_PENDING) {
            pending_.push_back(message);
            return true;
        }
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
    overflow_reported_ = false;
    return out;
}

void WorldInbox::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    pending_.clear();
}

std::size_t WorldInbox::size() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

bool WorldInbox::closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

}  // namespace vd
