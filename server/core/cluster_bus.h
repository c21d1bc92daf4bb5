#pragma once
// The few messages that cross between servers sharing one PostgreSQL database, through its
// LISTEN/NOTIFY: each message is a JSON object (at most 7,000 bytes of text) sent to every server
// on the channel, this one included. Its own connection; a thread waits for what arrives and hands
// each message to `deliver` (which must be safe to call from that thread).
#include "common/json_util.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <libpq-fe.h>

namespace vd {

class ClusterBus {
public:
    static constexpr std::size_t MAX_PAYLOAD = 7000;

    ClusterBus(const std::string& uri, std::function<void(Json)> deliver);
    ~ClusterBus();
    ClusterBus(const ClusterBus&) = delete;
    ClusterBus& operator=(const ClusterBus&) = delete;

    // Sends to every server; false when the message is too long or the database did not take it.
    bool publish(const Json& message);

private:
    void _listen();
    bool _connect();

    std::string uri_;
    std::function<void(Json)> deliver_;
    std::mutex mutex_;  // guards conn_
    PGconn* conn_ = nullptr;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace vd
