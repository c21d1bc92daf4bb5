#pragma once
// A real game server on 127.0.0.1 (a free port) with its own database in a temporary folder,
// and clients that speak to it with the client's own GameClient.
#include "common/json_util.h"
#include "network/game_client.h"
#include "server/core/game_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vd::test {

// Every message a connection receives, recorded by its handler, so that a test can wait for one
// without losing the others to a request that drains the queue.
class MessageLog {
public:
    static std::shared_ptr<MessageLog> watch(GameClient& c);
    // The first message with that action not yet taken, waiting up to `timeout` seconds.
    std::optional<Json> take(const std::string& action, double timeout = 5.0);
    // How many messages with that action arrived so far.
    std::size_t count(const std::string& action);

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<Json> messages_;
    std::vector<bool> taken_;
};

// Waits up to `seconds` for `done`, looking every 20 ms; whether it came true.
template <class Condition>
bool wait_until(Condition done, double seconds = 10.0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

class ServerFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Options for the next start; tests may change them before calling start_server().
    ServerOptions options;
    std::filesystem::path dir;
    std::unique_ptr<GameServer> server;
    unsigned short port = 0;

    void start_server();
    void restart_server();
    // Flat ground (no map files) and catalogues of the test's own in dir/data, with no wait before a
    // fallen character returns.
    void use_flat_world();

    std::unique_ptr<GameClient> connect();
    // The next message with that action (other messages are dropped), or nothing after the time-out.
    static std::optional<Json> expect(GameClient& c, const std::string& action, double timeout = 5.0);
    // Sends and waits for a reply with one of the actions, or for an error report (returned as well);
    // the wait is generous, a reply ends it.
    static std::optional<Json> ask_any(GameClient& c, const Json& message, const std::vector<std::string>& actions,
                                   double timeout = 15.0);
    static std::optional<Json> ask(GameClient& c, const Json& message, const std::string& action, double timeout = 15.0) {
        return ask_any(c, message, std::vector<std::string>{action}, timeout);
    }

    static Json signup_data(const std::string& user, const std::string& email, const std::string& password = "secret1");
    // Creates an account, logs in on a new connection and returns it.
    std::unique_ptr<GameClient> new_account(const std::string& user, const std::string& password = "secret1");
    // Creates a character on a logged-in connection and returns its record.
    Json create_character(GameClient& c, const std::string& name);
    // Creates an account and a character and enters the world; returns the connection.
    std::unique_ptr<GameClient> enter_world(const std::string& user, const std::string& name, Json* entered = nullptr);
    // Reads the database until the character's saved position is (x, y) (a save has written it);
    // false after `timeout` seconds.
    bool wait_for_saved_position(const std::string& name, double x, double y, double timeout = 30.0) const;
};

}  // namespace vd::test
