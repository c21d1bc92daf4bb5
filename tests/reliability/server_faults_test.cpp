// The real server binary killed (SIGKILL, no chance to save) during play and started again on the
// same port and database: the client's next send reconnects and logs in again by itself, and the
// account, the character's position and the inventory are as they were at the last save.
#include "network/game_client.h"
#include "server/core/server_paths.h"
#include "server/server_fixture.h"
#include "support/loopback_server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace vd {
namespace {

int free_port() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

bool can_connect(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

class ServerFaults : public test::ServerFixture {
protected:
    static constexpr double SAVE_INTERVAL = 1.0;

    void TearDown() override {
        kill_server();
        test::ServerFixture::TearDown();
    }

    // The server executable of the build, on loopback, with its database in the test's folder.
    void spawn_server(double save_interval = SAVE_INTERVAL) {
        const std::string exe = std::string(VALDRENN_BUILD_DIR) + "/valdrenn-server";
        ASSERT_TRUE(std::filesystem::exists(exe)) << exe;
        const std::string port_text = std::to_string(port), save = std::to_string(save_interval);
        const std::string db = (dir / "valdrenn.db").string();
        const std::string maps = std::string(VALDRENN_BUILD_DIR) + "/client/assets/maps";
        const std::string data = source_data_dir();
        child_ = ::fork();
        if (child_ == 0) {
            ::execl(exe.c_str(), exe.c_str(), "--host", "127.0.0.1", "--port", port_text.c_str(), "--db", db.c_str(),
                    "--data", data.c_str(), "--maps", maps.c_str(), "--save-interval", save.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        for (int i = 0; i < 200 && !can_connect(port); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(can_connect(port)) << "the server did not come up";
    }

    void kill_server() {
        if (child_ <= 0) return;
        ::kill(child_, SIGKILL);
        int status = 0;
        ::waitpid(child_, &status, 0);
        child_ = -1;
    }

    pid_t child_ = -1;
};

std::vector<Json> item_ids(const Json& inventory_reply) {
    std::vector<Json> ids;
    for (const Json& item : array_or_empty(object_or_empty(inventory_reply, "data"), "items")) ids.push_back(item.value("id", Json()));
    return ids;
}

TEST_F(ServerFaults, KilledDuringPlayLosesNothingBeyondTheSaveInterval) {
    port = static_cast<unsigned short>(free_port());
    spawn_server();
    Json entered;
    auto c = enter_world("killtest1", "Rook", &entered);
    ASSERT_TRUE(c->logged_in());
    const Json data = object_or_empty(entered, "player_data");
    const double x0 = number_or(data, "x", 1200), y0 = number_or(data, "y", 895);

    // Play: a step to the right, the inventory as the server holds it, then more than one save interval.
    c->send_json(Json{{"action", "update_state"},
                      {"data", {{"position", {x0 + 24, y0}}, {"direction", "right"}, {"map_id", 100001}}}});
    auto before = ask(*c, Json{{"action", "get_inventory"}, {"data", Json::object()}}, "inventory_data");
    ASSERT_TRUE(before.has_value());
    // A periodic save writes the step while the character is in the world.
    ASSERT_TRUE(wait_for_saved_position("Rook", x0 + 24, y0)) << "no save within 30 s";

    test::LineCapture lines;
    kill_server();
    // The client notices the loss; while the server is down a send is dropped with its line.
    for (int i = 0; i < 100 && c->connected(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_FALSE(c->connected());
    c->send_json(Json{{"action", "get_inventory"}, {"data", Json::object()}});
    EXPECT_EQ(lines.count_prefix("[!] Cannot send: failed to reconnect: "), 1u);

    spawn_server();
    // The next send reconnects and logs in again before it goes out.
    auto list = ask(*c, Json{{"action", "select_character"}, {"data", {{"char_id", c->char_id()}}}}, "enter_game_ok", 10.0);
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(lines.count("[+] Re-login successful"), 1u);
    EXPECT_TRUE(c->logged_in());
    EXPECT_EQ(list->value("action", ""), "enter_game_ok") << list->dump();
    const Json again = object_or_empty(*list, "player_data");
    EXPECT_DOUBLE_EQ(number_or(again, "x", -1), x0 + 24);
    EXPECT_DOUBLE_EQ(number_or(again, "y", -1), y0);

    auto after = ask(*c, Json{{"action", "get_inventory"}, {"data", Json::object()}}, "inventory_data");
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(item_ids(*after), item_ids(*before));
    EXPECT_EQ(object_or_empty(object_or_empty(*after, "data"), "equipped"),
              object_or_empty(object_or_empty(*before, "data"), "equipped"));
}

// Stopped with SIGTERM (as a service manager stops it), the server saves the characters still in
// the world and exits cleanly: a step taken long before the next periodic save is kept.
TEST_F(ServerFaults, StoppedWithSigtermSavesThePlayersStillInTheWorld) {
    port = static_cast<unsigned short>(free_port());
    spawn_server(3600.0);  // no periodic save during the test
    Json entered;
    auto c = enter_world("termtest1", "Sable", &entered);
    ASSERT_TRUE(c->logged_in());
    const Json data = object_or_empty(entered, "player_data");
    const double x0 = number_or(data, "x", 1200), y0 = number_or(data, "y", 895);
    c->send_json(Json{{"action", "update_state"},
                      {"data", {{"position", {x0 + 24, y0}}, {"direction", "left"}, {"map_id", 100001}}}});
    // Answered in order: once the bag has come back, the step has been taken.
    ASSERT_TRUE(ask(*c, Json{{"action", "get_inventory"}, {"data", Json::object()}}, "inventory_data").has_value());

    ASSERT_EQ(::kill(child_, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child_, &status, 0), child_);
    child_ = -1;
    const bool exited = WIFEXITED(status);
    const int signal_number = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    EXPECT_TRUE(exited) << "ended by signal " << signal_number;
    EXPECT_EQ(exited ? WEXITSTATUS(status) : -1, 0);

    spawn_server(3600.0);
    // The next send reconnects and logs in again before it goes out.
    auto again = ask(*c, Json{{"action", "select_character"}, {"data", {{"char_id", c->char_id()}}}}, "enter_game_ok", 10.0);
    ASSERT_TRUE(again.has_value());
    ASSERT_EQ(again->value("action", ""), "enter_game_ok") << again->dump();
    const Json record = object_or_empty(*again, "player_data");
    EXPECT_DOUBLE_EQ(number_or(record, "x", -1), x0 + 24);
    EXPECT_DOUBLE_EQ(number_or(record, "y", -1), y0);
}

}  // namespace
}  // namespace vd
