#pragma once
// Messages handed from the connection's receive thread to the frame on the main thread.
#include <cstddef>
#include <deque>
#include <mutex>

#include "common/json_util.h"

namespace vd {

class WorldInbox {
public:
    // Beyond this many waiting messages, or this many bytes of them (their parsed size), new ones are
    // dropped (nothing drains a closed stay).
    static constexpr std::size_t MAX_PENDING = 20000;
    static constexpr std::size_t MAX_PENDING_BYTES = std::size_t{64} << 20;

    // Receive thread: queue one message. Returns false when it was dropped.
    bool push(const Json& message);
    // Main thread: every waiting message, oldest first; the inbox is left empty.
    std::deque<Json> take_all();
    // After close() every push is dropped: the stay is over and nobody will apply them.
    void close();

    std::size_t size() const;
    std::size_t bytes() const;
    bool closed() const;

private:
    mutable std::mutex mutex_;
    std::deque<Json> pending_;
    std::size_t pending_bytes_ = 0;
    bool closed_ = false;
    bool overflow_reported_ = false;
};

}  // namespace vd
