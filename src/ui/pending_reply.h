#pragma once
#include "common/json_util.h"

#include <mutex>
#include <optional>

namespace vd {

// A server reply handed from the receive thread to a screen: the whole message as one value
// under one lock, so the screen never sees the action of one reply with the body of another.
// A newer reply replaces one that has not been taken yet.
class PendingReply {
public:
    void set(Json message);
    // The pending reply, cleared; nothing when none is pending.
    std::optional<Json> take();
    bool pending() const;

private:
    mutable std::mutex mutex_;
    std::optional<Json> message_;
};

}  // namespace vd
