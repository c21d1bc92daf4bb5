#pragma once
// The world tests' view of the scripted loopback server: every line the client sent, over all of
// its connections, and lines sent back to its latest connection.
#include "support/loopback_server.h"

#include "common/json_util.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace vd::test {

class SingleClientServer {
public:
    int port() const { return server_.port(); }

    // Waits until at least `count` lines have arrived (or the time-out); returns every line so far.
    std::vector<std::string> wait_for_lines(std::size_t count, double timeout_s = 3.0) {
        server_.wait_for_total_lines(count, std::chrono::milliseconds(static_cast<long>(timeout_s * 1000)));
        return server_.all_lines();
    }
    // Every line received so far, after a short pause for lines still on their way.
    std::vector<std::string> settled_lines(double pause_s = 0.15) {
        std::this_thread::sleep_for(std::chrono::duration<double>(pause_s));
        return server_.all_lines();
    }
    std::vector<Json> settled_messages(double pause_s = 0.15) {
        std::vector<Json> out;
        for (const auto& line : settled_lines(pause_s)) out.push_back(Json::parse(line));
        return out;
    }
    void send_line(const std::string& line) {
        const int latest = server_.connection_count() - 1;
        if (latest >= 0) server_.send_line(latest, line);
    }

private:
    LoopbackServer server_;
};

}  // namespace vd::test
