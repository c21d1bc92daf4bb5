#include "network/game_client.h"

#include "support/full_backlog.h"
#include "support/loopback_server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace vd {
namespace {

using namespace std::chrono_literals;
using test::LineCapture;
using test::LoopbackServer;

// Collects what the installed handler receives.
struct Received {
    std::mutex m;
    std::vector<Message> messages;
    void add(const Message& msg) {
        std::lock_guard lock(m);
        messages.push_back(msg);
    }
    size_t size() {
        std::lock_guard lock(m);
        return messages.size();
    }
    bool wait_for(size_t n, std::chrono::milliseconds timeout = 3s) {
        auto until = std::chrono::steady_clock::now() + timeout;
        while (size() < n && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
        return size() >= n;
    }
};

struct Connected {
    Received received;  // outlives the client, whose receive thread calls into it
    LoopbackServer server;
    GameClient client;
    explicit Connected(LoopbackServer::Script script = nullptr)
        : server(std::move(script)), client("127.0.0.1", server.port()) {
        client.set_on_message([this](const Message& m) { received.add(m); });
        client.connect();
        EXPECT_TRUE(server.wait_for_connections(1));
    }
};

TEST(GameClientFraming, DeliversWholeLinesWhateverTheReadBoundaries) {
    Connected c;
    // Two messages in one read.
    c.server.send_raw(0, "{\"action\":\"a\"}\n{\"action\":\"b\"}\n");
    ASSERT_TRUE(c.received.wait_for(2));
    // One message over several reads, with a two-byte character cut in half.
    const std::string text = "{\"action\":\"c\",\"name\":\"Zo\xC3\xAB\"}\n";
    const size_t cut = text.find('\xC3') + 1;
    c.server.send_raw(0, text.substr(0, 5));
    std::this_thread::sleep_for(30ms);
    c.server.send_raw(0, text.substr(5, cut - 5));
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(c.received.size(), 2u);
    c.server.send_raw(0, text.substr(cut));
    ASSERT_TRUE(c.received.wait_for(3));
    std::lock_guard lock(c.received.m);
    EXPECT_EQ(c.received.messages[0]["action"], "a");
    EXPECT_EQ(c.received.messages[1]["action"], "b");
    EXPECT_EQ(c.received.messages[2]["name"], "Zo\xC3\xAB");
}

TEST(GameClientFraming, SkipsBlankLinesSilentlyAndReportsBadOnes) {
    LineCapture capture;
    Connected c;
    c.server.send_raw(0, "   \n\r\n\t \r\n");
    c.server.send_raw(0, "not json\n[1,2]\n{\"action\":\"x\",\"s\":\"\xFF\xFE\"}\n");
    c.server.send_raw(0, "  {\"action\":\"ok\"}\r\n");
    ASSERT_TRUE(c.received.wait_for(1));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(c.received.size(), 1u);
    EXPECT_EQ(capture.count_prefix("[!] Failed to parse JSON: not json - "), 1u);
    EXPECT_EQ(capture.count("[!] Failed to parse JSON: [1,2] - not a JSON object"), 1u);
    // Bytes that are not UTF-8 fail the decoding before any parsing.
    EXPECT_EQ(capture.count_prefix("[!] Failed to process server message: {\"action\":\"x\""), 1u);
    EXPECT_EQ(capture.lines().size(), 4u) << "only the connect line and the three failures";
}

// Lines a hostile server may send: each is skipped with its one printed line, the next message still
// arrives and the connection stays.
TEST(GameClientFraming, HostileLinesAreSkippedAndTheConnectionStays) {
    auto nest = [](const std::string& open, const std::string& inner, const std::string& close, int levels) {
        std::string text;
        for (int i = 0; i < levels; ++i) text += open;
        text += inner;
        for (int i = 0; i < levels; ++i) text += close;
        return text;
    };
    struct Case {
        const char* what;
        std::string line;
        std::string printed;  // the start of the one line printed for it
    };
    const Case cases[] = {
        {"arrays 300000 deep", "{\"action\":\"a\",\"d\":" + nest("[", "1", "]", 300000) + "}",
         "[!] Failed to parse JSON: {\"action\":\"a\""},
        {"objects 150000 deep", "{\"action\":\"o\",\"d\":" + nest("{\"k\":", "1", "}", 150000) + "}",
         "[!] Failed to parse JSON: {\"action\":\"o\""},
        {"one level past the limit", "{\"action\":\"l\",\"d\":" + nest("[", "", "]", GameClient::MAX_NESTING) + "}",
         "[!] Failed to parse JSON: {\"action\":\"l\""},
        {"an overlong form of '/'", "{\"action\":\"u\",\"s\":\"\xC0\xAF\"}",
         "[!] Failed to process server message: {\"action\":\"u\""},
        {"a lone surrogate", "{\"action\":\"s\",\"s\":\"\xED\xA0\x80\"}",
         "[!] Failed to process server message: {\"action\":\"s\""},
    };
    for (const Case& c : cases) {
        LineCapture capture;
        Connected conn;
        conn.server.send_raw(0, c.line + "\n{\"action\":\"after\"}\n");
        ASSERT_TRUE(conn.received.wait_for(1, 10s)) << c.what;
        {
            std::lock_guard lock(conn.received.m);
            ASSERT_EQ(conn.received.messages.size(), 1u) << c.what;
            EXPECT_EQ(conn.received.messages[0]["action"], "after") << c.what;
        }
        EXPECT_EQ(capture.count_prefix(c.printed), 1u) << c.what;
        EXPECT_TRUE(conn.client.connected()) << c.what;
    }
    // The deepest nesting allowed still arrives.
    Connected conn;
    conn.server.send_raw(0, "{\"action\":\"deep\",\"d\":" + nest("[", "", "]", GameClient::MAX_NESTING - 1) + "}\n");
    ASSERT_TRUE(conn.received.wait_for(1)) << "a message nested " << GameClient::MAX_NESTING << " levels";
}

TEST(GameClientRequest, DropsOtherMessagesAndReturnsTheExpectedOne) {
    Connected c([](LoopbackServer& s, int conn, const std::string& line) {
        if (line.find("delete_character") == std::string::npos) return;
        s.send_raw(conn, "{\"action\":\"enemy_update\"}\n{\"action\":\"enemy_update\"}\n");
        s.send_raw(conn, "{\"action\":\"delete_character_ok\",\"char_id\":5}\n");
    });
    auto reply = c.client.request(Json{{"action", "delete_character"}, {"data", {{"char_id", 5}}}},
                                  "delete_character_ok", 5.0);
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)["char_id"], 5);
    EXPECT_EQ(c.client.queued_messages(), 0u);
    EXPECT_TRUE(c.received.wait_for(3)) << "every message also reaches the handler";
}

TEST(GameClientRequest, TimesOutOnceAndReturnsNothing) {
    LineCapture capture;
    Connected c;
    c.server.send_line(0, "{\"action\":\"other\"}");
    const auto start = std::chrono::steady_clock::now();
    auto reply = c.client.request(std::nullopt, "never", 0.4);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(reply);
    EXPECT_GE(waited, 350ms);
    EXPECT_EQ(capture.count("[!] Request timed out"), 1u);
}

TEST(GameClientRequest, AReplyAlreadyQueuedIsReturnedAtOnce) {
    LineCapture capture;
    Connected c;
    c.server.send_line(0, "{\"action\":\"character_list\",\"characters\":[]}");
    ASSERT_TRUE(c.received.wait_for(1));
    // No time at all to wait: only a reply taken from the queue without waiting comes back.
    auto reply = c.client.request(std::nullopt, "character_list", 0.0);
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)["action"], "character_list");
    EXPECT_EQ(capture.count("[!] Request timed out"), 0u);
}

std::string numbered_lines(const std::string& action, int from, int count) {
    std::string text;
    for (int i = from; i < from + count; ++i) text += "{\"action\":\"" + action + "\",\"n\":" + std::to_string(i) + "}\n";
    return text;
}

TEST(GameClientRequest, WhileNoRequestWaitsOnlyTheNewestMessagesAreKept) {
    Connected c;
    c.server.send_raw(0, numbered_lines("enemy_update", 0, 1000));
    ASSERT_TRUE(c.received.wait_for(1000)) << "every message still reaches the handler";
    EXPECT_EQ(c.client.queued_messages(), GameClient::QUEUE_IDLE_LIMIT);
    auto oldest = c.client.request(std::nullopt, std::nullopt, 1.0);
    ASSERT_TRUE(oldest);
    EXPECT_EQ((*oldest)["n"], 1000 - int(GameClient::QUEUE_IDLE_LIMIT));
}

TEST(GameClientRequest, AReplyFollowedByAFloodIsNotLostWhileItsRequestWaits) {
    // The reply comes first, then far more messages than an idle queue keeps, in one write; both the
    // request's own reply and the login's (whose wait starts after its send) must survive them.
    Connected c([](LoopbackServer& s, int conn, const std::string& line) {
        const std::string reply = line.find("\"login\"") != std::string::npos ? "character_list" : "delete_character_ok";
        s.send_raw(conn, "{\"action\":\"" + reply + "\"}\n" + numbered_lines("enemy_update", 0, 5000));
    });
    for (int round = 0; round < 5; ++round) {
        EXPECT_TRUE(c.client.login("tester", "pw")) << "round " << round;
        EXPECT_TRUE(c.client.request(Json{{"action", "delete_character"}}, "delete_character_ok", 5.0)) << "round " << round;
    }
}

TEST(GameClientConnection, ConnectWhileConnectedOpensNothingNew) {
    Connected c;
    c.client.connect();
    c.client.connect();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(c.server.connection_count(), 1);
}

TEST(GameClientConnection, ReconnectSendsTheRememberedLoginBeforeTheWaitingMessage) {
    LineCapture capture;
    LoopbackServer server([](LoopbackServer& s, int conn, const std::string& line) {
        if (line.find("\"login\"") != std::string::npos)
            s.send_line(conn, "{\"action\":\"character_list\",\"user\":{\"id\":42},\"characters\":[]}");
    });
    GameClient client("127.0.0.1", server.port());
    client.connect();
    ASSERT_TRUE(client.login("alice", "secret-pass"));
    EXPECT_TRUE(client.logged_in());
    EXPECT_EQ(client.user_id(), 42);
    server.close_connection(0);
    for (int i = 0; i < 200 && client.connected(); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_FALSE(client.connected());
    EXPECT_FALSE(client.logged_in());

    client.send_json(Json{{"action", "request_map_state"}});
    ASSERT_TRUE(server.wait_for_lines(1, 2));
    auto lines = server.lines(1);
    EXPECT_NE(lines[0].find("\"login\""), std::string::npos);
    EXPECT_EQ(lines[1], "{\"action\":\"request_map_state\"}");
    EXPECT_TRUE(client.logged_in());
    EXPECT_EQ(capture.count("[*] Re-sending login after reconnect..."), 1u);
    EXPECT_EQ(capture.count("[+] Re-login successful"), 1u);
    for (const auto& l : capture.lines()) EXPECT_EQ(l.find("secret-pass"), std::string::npos) << l;
}

TEST(GameClientConnection, ReconnectWithoutALoginSendsAtOnce) {
    LineCapture capture;
    Connected c;
    c.server.close_connection(0);
    for (int i = 0; i < 200 && c.client.connected(); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(capture.count("[!] Server disconnected"), 1u);
    c.client.send_json(Json{{"action", "ping"}});
    ASSERT_TRUE(c.server.wait_for_lines(1, 1));
    EXPECT_EQ(c.server.lines(1)[0], "{\"action\":\"ping\"}");
    EXPECT_EQ(capture.count_prefix("[*] Re-sending login"), 0u);
}

// A "character_list" that arrived on an earlier connection (the late answer to a login that timed out)
// is still queued when the player logs in again on a new one: only the new connection's own answer logs
// it in; without one the login fails, and the user id is the new answer's.
TEST(GameClientConnection, AListLeftFromAnEarlierConnectionNeverLogsInALaterOne) {
    struct Case {
        const char* name;
        bool server_answers;
    };
    for (const Case& k : {Case{"the new connection is not answered", false}, Case{"the new connection is answered", true}}) {
        SCOPED_TRACE(k.name);
        LineCapture capture;
        std::atomic<bool> answer{false};
        LoopbackServer server([&](LoopbackServer& s, int conn, const std::string& line) {
            if (answer && line.find("\"login\"") != std::string::npos)
                s.send_line(conn, "{\"action\":\"character_list\",\"user\":{\"id\":42},\"characters\":[]}");
        });
        GameClient client("127.0.0.1", server.port());
        client.connect();
        ASSERT_TRUE(server.wait_for_connections(1));
        server.send_line(0, "{\"action\":\"character_list\",\"user\":{\"id\":7},\"characters\":[]}");
        for (int i = 0; i < 200 && client.queued_messages() == 0; ++i) std::this_thread::sleep_for(10ms);
        ASSERT_EQ(client.queued_messages(), 1u);
        server.close_connection(0);
        for (int i = 0; i < 200 && client.connected(); ++i) std::this_thread::sleep_for(10ms);
        ASSERT_FALSE(client.connected());
        client.connect();
        ASSERT_TRUE(server.wait_for_connections(2));
        answer = k.server_answers;
        const auto reply = client.login("alice", "secret-pass");
        EXPECT_EQ(reply.has_value(), k.server_answers);
        EXPECT_EQ(client.logged_in(), k.server_answers);
        EXPECT_EQ(client.user_id(), k.server_answers ? Json(42) : Json());
        EXPECT_EQ(capture.count(k.server_answers ? "[DEBUG] Login successful for alice" : "[DEBUG] Login failed for alice"), 1u);
    }
}

TEST(GameClientConnection, SendWithNoServerIsDroppedWithALine) {
    LineCapture capture;
    int port;
    { LoopbackServer gone; port = gone.port(); }
    GameClient client("127.0.0.1", port);
    client.send_json(Json{{"action", "ping"}});
    EXPECT_EQ(capture.count_prefix("[!] Cannot send: failed to reconnect: "), 1u);
}

TEST(GameClientConnection, DeleteNeedsAConnectionAndALogin) {
    LineCapture capture;
    {
        GameClient offline("127.0.0.1", 1);
        EXPECT_FALSE(offline.delete_character(3));
        EXPECT_EQ(capture.count("[!] Cannot delete: client not connected"), 1u);
    }
    Connected c;
    EXPECT_FALSE(c.client.delete_character(3));
    EXPECT_EQ(capture.count("[!] Cannot delete: user not logged in"), 1u);
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(c.server.lines(0).empty());
}

TEST(GameClientConnection, RefusedLoginWaitsForTheFullTimeoutAndClearsTheFlag) {
    LineCapture capture;
    LoopbackServer server([](LoopbackServer& s, int conn, const std::string&) {
        s.send_line(conn, "{\"action\":\"login_failed\",\"reason\":\"Invalid credentials\"}");
    });
    GameClient client("127.0.0.1", server.port());
    client.connect();
    auto reply = client.login("bob", "wrong");
    EXPECT_FALSE(reply);
    EXPECT_FALSE(client.logged_in());
    EXPECT_EQ(capture.count("[DEBUG] Login failed for bob"), 1u);
    EXPECT_EQ(capture.count("[DEBUG] Login response: None"), 1u);
}

TEST(GameClientConnection, LinesFromSeveralThreadsNeverInterleave) {
    Connected c;
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t)
        senders.emplace_back([&c, t] {
            for (int i = 0; i < 200; ++i)
                c.client.send_json(Json{{"action", "move"}, {"data", {{"t", t}, {"pad", std::string(3000, 'p')}}}});
        });
    for (auto& s : senders) s.join();
    ASSERT_TRUE(c.server.wait_for_lines(0, 800, 10s));
    for (const auto& line : c.server.lines(0)) EXPECT_TRUE(Json::accept(line)) << line.substr(0, 80);
}

// The address space of this process in KiB (VmSize).
long vm_size_kib() {
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == "VmSize:") {
            long kib = 0;
            in >> kib;
            return kib;
        }
        std::string rest;
        std::getline(in, rest);
    }
    return -1;
}

// A socket listening on a free loopback port; the port is written to `port`.
int listening_socket(int backlog, int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr = test::loopback_at(0);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd, backlog);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

// A server that takes the connection and never reads from it.
struct DeafServer {
    int port = 0;
    int fd = listening_socket(1, port);
    int accepted = -1;
    ~DeafServer() {
        if (accepted >= 0) ::close(accepted);
        ::close(fd);
    }
};

// A server that stops reading while it floods: the request whose send it holds counts as waiting, so
// the queue keeps what arrives, up to its byte limit (the oldest go, with one printed line). The limit is
// 2 MiB here so that the flood arrives well within the queue's age limit even in a sanitizer build; the
// send waits far longer than the flood takes; the server's hang-up ends it.
TEST(GameClientRequest, AFloodWhileTheSendIsHeldIsCappedByBytes) {
    LineCapture capture;
    DeafServer server;
    GameClient client("127.0.0.1", server.port);
    constexpr size_t limit = size_t{2} << 20;
    client.set_queue_byte_limit(limit);
    client.set_send_timeout(std::chrono::minutes(2));
    client.connect();
    server.accepted = ::accept(server.fd, nullptr, nullptr);
    ASSERT_GE(server.accepted, 0);
    std::thread requester([&] {
        client.request(Json{{"action", "pad"}, {"p", std::string(32 << 20, 'x')}}, std::string("never"), 0.1);
    });
    // The flood starts once the request's bytes arrive: from then on the request counts as waiting (a
    // slow build may take seconds to make the 32 MiB line, and until then only the newest few are kept).
    int arrived = 0;
    for (int i = 0; i < 2400 && arrived == 0; ++i) {
        if (::ioctl(server.accepted, FIONREAD, &arrived) != 0) arrived = 0;
        if (arrived == 0) std::this_thread::sleep_for(25ms);
    }
    ASSERT_GT(arrived, 0) << "the request was never sent";
    constexpr size_t line_bytes = 64 << 10;
    const std::string pad(line_bytes - 64, 'p');
    const size_t lines = (limit / line_bytes) * 5 / 4;
    size_t sent_lines = 0;
    for (; sent_lines < lines; ++sent_lines) {
        const std::string line =
            "{\"action\":\"flood\",\"i\":" + std::to_string(sent_lines) + ",\"pad\":\"" + pad + "\"}\n";
        if (::send(server.accepted, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) break;
    }
    EXPECT_EQ(sent_lines, lines);
    for (int i = 0; i < 2400 && capture.count_prefix("[!] Message queue over 2 MiB") == 0; ++i)
        std::this_thread::sleep_for(25ms);
    EXPECT_LE(client.queued_messages() * (line_bytes - 40), limit);
    EXPECT_GE(client.queued_messages() * line_bytes, limit / 2);
    EXPECT_TRUE(client.connected());
    ::close(server.accepted);  // unread bytes make this a reset: the held send fails at once
    server.accepted = -1;
    requester.join();
    EXPECT_EQ(capture.count_prefix("[!] Message queue over 2 MiB: dropped the oldest "), 1u);
    EXPECT_EQ(capture.count_prefix("[!] Failed to send message: "), 1u);
    EXPECT_FALSE(client.connected());
}

// A server that never reads holds a send for the send time-out at most; then the connection counts as
// lost.
TEST(GameClientRequest, ASendTheServerNeverTakesGivesUpAfterTheTimeOut) {
    LineCapture capture;
    DeafServer server;
    GameClient client("127.0.0.1", server.port);
    client.connect();
    server.accepted = ::accept(server.fd, nullptr, nullptr);
    ASSERT_GE(server.accepted, 0);
    const auto start = std::chrono::steady_clock::now();
    client.request(Json{{"action", "pad"}, {"p", std::string(32 << 20, 'x')}}, std::string("never"), 0.1);
    EXPECT_GE(std::chrono::steady_clock::now() - start, GameClient::SEND_TIMEOUT);
    EXPECT_EQ(capture.count("[!] Failed to send message: the server took nothing for 5 s"), 1u);
    EXPECT_FALSE(client.connected());
}

// A server whose queue of pending connections is full never completes a connect: the attempt gives up
// after the connect time-out, and destroying the client during it returns at once.
TEST(GameClientConnection, AConnectThatNeverCompletesGivesUp) {
    test::FullBacklog server;
    if (!server.full()) GTEST_SKIP() << "this system completes connects past the backlog";
    {
        LineCapture capture;
        GameClient client("127.0.0.1", server.port());
        const auto start = std::chrono::steady_clock::now();
        EXPECT_THROW(client.connect(), std::runtime_error);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_GE(took, GameClient::CONNECT_TIMEOUT - 100ms);
        EXPECT_LT(took, GameClient::CONNECT_TIMEOUT + 3s);
    }
    {
        // A thread of the client's own (a re-login, the sign-up worker) waits in the connect: the
        // client's end wakes it and joins it at once.
        auto client = std::make_unique<GameClient>("127.0.0.1", server.port());
        std::atomic<bool> in_connect{false};
        GameClient* raw = client.get();
        ASSERT_TRUE(client->run_worker([&in_connect, raw] {
            in_connect = true;
            try {
                raw->connect();
            } catch (const std::exception&) {
            }
        }));
        while (!in_connect) std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(300ms);
        const auto start = std::chrono::steady_clock::now();
        client.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    }
}

// A server that accepts every connection and closes it at once, with no thread per connection.
struct HangingUpServer {
    int port = 0;
    int fd = listening_socket(16, port);
    std::atomic<bool> stopping{false};
    std::thread acceptor;
    HangingUpServer() {
        acceptor = std::thread([this] {
            while (!stopping) {
                const int c = ::accept(fd, nullptr, nullptr);
                if (c >= 0) ::close(c);
                else if (!stopping) std::this_thread::sleep_for(1ms);
            }
        });
    }
    ~HangingUpServer() {
        stopping = true;
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
        acceptor.join();
    }
};

// Every connection has its own receive thread; the threads of lost connections must not pile up
// for the rest of the run (each would keep its stack): a client that reconnects again and again
// keeps its address space.
TEST(GameClientConnection, ThreadsOfLostConnectionsDoNotPileUp) {
    HangingUpServer server;
    GameClient client("127.0.0.1", server.port);
    auto lose_a_connection = [&] {
        client.connect();
        for (int i = 0; i < 400 && client.connected(); ++i) std::this_thread::sleep_for(5ms);
        ASSERT_FALSE(client.connected());
    };
    for (int i = 0; i < 10; ++i) lose_a_connection();
    const long before = vm_size_kib();
    for (int i = 0; i < 50; ++i) lose_a_connection();
    const long grown = vm_size_kib() - before;
    EXPECT_LT(grown, 64 * 1024) << "the address space grew by " << grown << " KiB over 50 reconnects";
}

}  // namespace
}  // namespace vd
