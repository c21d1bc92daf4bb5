/*
 * Guards one optional reply with a mutex: set overwrites it, take moves it out and empties it, and
 * pending only looks.
 */
#include "ui/pending_reply.h"

namespace vd {

void PendingReply::set(Json message) {
    std::lock_guard lock(mutex_);
    message_ = std::move(message);
}

std::optional<Json> PendingReply::take() {
    std::lock_guard lock(mutex_);
    std::optional<Json> out = std::move(message_);
    // Moving out of an optional leaves it engaged, so the reset is what empties it.
    message_.reset();
    return out;
}

bool PendingReply::pending() const {
    std::lock_guard lock(mutex_);
    return message_.has_value();
}

}  // namespace vd
