#pragma once
// The world tests' view of the scripted loopback server: every line the client sent, over all of
// its connections, and lines sent back to its latest connection.
#include "support/loopback_server.h"

#include "common/json_util.h"
#include "network/game_client.h"

#include <gtest/gtest.h>

#include <algorithm>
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
        server_.wait_for_total_lines(count + markers_, std::chrono::milliseconds(static_cast<long>(timeout_s * 1000)));
        return lines();
    }
    // Every line `client` sent before now: it sends a marker line, and once the marker has arrived
    // so has everything sent before it on the same connection. The markers are left out.
    std::vector<std::string> settled_lines(GameClient& client) {
        client.send_json(Json{{"action", MARKER}});
        ++markers_;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (marker_count() < markers_) {
            if (std::chrono::steady_clock::now() > until) {
                ADD_FAILURE() << "the marker line never arrived";
                break;
            }
            server_.wait_for_total_lines(server_.all_lines().size() + 1, std::chrono::milliseconds(50));
        }
        return lines();
    }
    std::vector<Json> settled_messages(GameClient& client) {
        std::vector<Json> out;
        for (const auto& line : settled_lines(client)) out.push_back(Json::parse(line));
        return out;
    }
    void send_line(const std::string& line) {
        const int latest = server_.connection_count() - 1;
        if (latest >= 0) server_.send_line(latest, line);
    }

private:
    static constexpr const char* MARKER = "test_marker";
    static bool is_marker(const std::string& line) {
        return line == std::string(R"({"action":")") + MARKER + "\"}";
    }
    std::size_t marker_count() const {
        const std::vector<std::string> all = server_.all_lines();
        return static_cast<std::size_t>(std::count_if(all.begin(), all.end(), is_marker));
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> out = server_.all_lines();
        std::erase_if(out, is_marker);
        return out;
    }

    LoopbackServer server_;
    std::size_t markers_ = 0;
};

}  // namespace vd::test
