// A client that keeps asking but never reads what comes back: the server holds a bounded amount
// of output for it, then drops the connection, and goes on answering everyone else.
#include "server_fixture.h"
#include "support/loopback_server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

namespace vd {
namespace {

class SlowReader : public test::ServerFixture {
protected:
    // A connection with a small receive buffer, so that what the server sends piles up on its side.
    int connect_raw() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int small = 4096;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(port);
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        return fd;
    }
    // Reads until `marker` has come (true) or the deadline passed or the connection ended (false).
    static bool read_until(int fd, const std::string& marker, std::chrono::seconds within) {
        const auto deadline = std::chrono::steady_clock::now() + within;
        std::string seen;
        char buffer[4096];
        while (std::chrono::steady_clock::now() < deadline) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n == 0) return false;
            if (n < 0) {
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            seen.append(buffer, static_cast<std::size_t>(n));
            if (seen.find(marker) != std::string::npos) return true;
        }
        return false;
    }
    // Writes all of `bytes`; false once the server has dropped the connection.
    static bool write_all(int fd, const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
};

TEST_F(SlowReader, AClientThatNeverReadsIsNoLongerReadAndTheOthersAreStillAnswered) {
    start_server();
    auto reader = enter_world("reader1", "Ivo");
    const Json character_id = reader->char_id();
    reader->close();
    auto other = enter_world("other1", "Una");

    const int fd = connect_raw();
    // The flood starts in the world: before its login a connection's output cap is far smaller, and a
    // login still being checked on a loaded machine would see the flood's refusals close it.
    ASSERT_TRUE(write_all(fd, Json{{"action", "login"}, {"data", {{"username", "reader1"}, {"password", "secret1"}}}}.dump() +
                                  "\n"));
    ASSERT_TRUE(read_until(fd, "\"character_list\"", std::chrono::seconds(30)));
    ASSERT_TRUE(write_all(fd, Json{{"action", "select_character"}, {"data", {{"char_id", character_id}}}}.dump() + "\n"));
    ASSERT_TRUE(read_until(fd, "\"enter_game_ok\"", std::chrono::seconds(30)));
    // Asks for the bag again and again in batches and never reads the answers. Once 1 MiB of answers
    // waits for it the server stops reading it, so its requests pile up in the socket until a write
    // cannot go on; the server keeps what it queued under its cap instead of growing without end.
    test::LineCapture lines;
    std::string batch;
    for (int i = 0; i < 1000; ++i) batch += R"({"action":"get_inventory","data":{}})" "\n";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    long long batches = 0;
    bool held_back = false;
    while (std::chrono::steady_clock::now() < until) {
        const ssize_t n = ::send(fd, batch.data(), batch.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (lines.count("[Server] Connection from 127.0.0.1 not read: over 1048576 bytes of output queued") > 0) {
                held_back = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        if (n < 0) break;  // closed by the server: also within its bounds
        ++batches;
    }
    ::close(fd);
    EXPECT_TRUE(held_back) << "the server read on after " << batches << " batches of 1000 requests";

    // The other player is answered as before.
    auto reply = ask(*other, Json{{"action", "get_inventory"}, {"data", Json::object()}}, "inventory_data", 30.0);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->value("action", ""), "inventory_data");
}

}  // namespace
}  // namespace vd
