// The server keeps its manners with strangers: connections that do not log in, too many of them,
// peers that do not read what they asked for, and a process out of descriptors. Each limit acts,
// says so once in the log, and leaves the players alone.
#include "server_fixture.h"
#include "support/loopback_server.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace vd::test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A raw connection on loopback that reads only when told to.
class Stranger {
public:
    // `receive_buffer`: the socket's receive buffer in bytes (0: the system's).
    explicit Stranger(unsigned short port, int receive_buffer = 0) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0) return;
        if (receive_buffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~Stranger() {
        if (fd_ >= 0) ::close(fd_);
    }
    Stranger(const Stranger&) = delete;
    Stranger& operator=(const Stranger&) = delete;

    bool ok() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // Writes all of `bytes`; false when the connection failed first.
    bool write(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    // The next line within `seconds`; nothing on a time-out or a closed connection.
    std::optional<std::string> read_line(double seconds = 5.0) {
        const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        for (;;) {
            if (const auto end = buffer_.find('\n'); end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            if (!_read_some(deadline)) return std::nullopt;
        }
    }

    // Whether the server closed the connection within `seconds` (what it sent first is dropped).
    bool closed_within(double seconds) {
        const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        while (_read_some(deadline)) buffer_.clear();
        return closed_;
    }

    // Whether the server answers a line now: an "error" for a line that is not JSON.
    bool answers() { return write("?\n") && read_line().has_value(); }

private:
    // Reads what is there (waiting until the deadline); false on a time-out or when closed.
    bool _read_some(Clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
        char buf[65536];
        const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n <= 0) {
            closed_ = true;
            return false;
        }
        buffer_.append(buf, static_cast<std::size_t>(n));
        return true;
    }

    int fd_ = -1;
    bool closed_ = false;
    std::string buffer_;
};

std::string login_line(const std::string& user) {
    return Json{{"action", "login"}, {"data", {{"username", user}, {"password", "secret1"}}}}.dump() + "\n";
}

class StrangerLimits : public ServerFixture {};

TEST_F(StrangerLimits, AConnectionThatDoesNotLogInIsClosed) {
    options.login_timeout = 2.0;
    start_server();
    auto player = new_account("patient1");
    LineCapture lines;
    Stranger idle(port);
    ASSERT_TRUE(idle.ok());
    EXPECT_TRUE(idle.closed_within(10.0));
    EXPECT_EQ(lines.count("[Server] Connection from 127.0.0.1 closed: no login within 2 s"), 1u);
    EXPECT_TRUE(player->connected());
    EXPECT_TRUE(ask(*player, Json{{"action", "check_name"}, {"data", {{"name", "Stillhere"}}}}, "name_valid"));
}

TEST_F(StrangerLimits, ConnectionsWaitingForTheirLoginAreLimitedPerAddressAndAllAreLimitedInTotal) {
    struct Case {
        const char* limit;
        int per_address, total;
        const char* line;  // the log line when it refuses
    };
    const Case cases[] = {
        {"per address", 3, 100, "[Server] Connection from 127.0.0.1 refused: 3 connections from there have not logged in"},
        {"in total", 100, 4, "[Server] Connection from 127.0.0.1 refused: 4 connections open"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        options.max_unauthenticated_per_address = c.per_address;
        options.max_connections = c.total;
        start_server();
        // A logged-in player counts in the total only.
        const std::string user = "counted0" + std::to_string(++n);
        auto player = new_account(user);
        std::vector<std::unique_ptr<Stranger>> waiting;
        for (int i = 0; i < 3; ++i) {
            waiting.push_back(std::make_unique<Stranger>(port));
            ASSERT_TRUE(waiting.back()->answers()) << i;
        }
        LineCapture lines;
        Stranger refused(port);
        EXPECT_TRUE(refused.closed_within(5.0));
        EXPECT_EQ(lines.count(c.line), 1u);
        EXPECT_TRUE(player->connected());
        if (c.per_address < c.total) {
            // One of them logs in (taking the account over): there is room for a stranger again.
            ASSERT_TRUE(waiting[0]->write(login_line(user)));
            ASSERT_TRUE(waiting[0]->read_line());
            Stranger next(port);
            EXPECT_TRUE(next.answers());
        }
        player->close();
        server->stop();
        server.reset();
    }
}

TEST_F(StrangerLimits, AStrangerWhoDoesNotReadIsDroppedAfterALittleOutput) {
    start_server();
    LineCapture lines;
    Stranger flooder(port, 4096);
    ASSERT_TRUE(flooder.ok());
    // 100 KiB of lines that are not JSON, each answered with an error of some 60 bytes: about 3 MB
    // of answers, well under the cap of a logged-in player and well over a stranger's.
    std::string lines_of_junk;
    for (int i = 0; i < 100 * 1024 / 2; ++i) lines_of_junk += "x\n";
    std::thread writer([&] { flooder.write(lines_of_junk); });
    EXPECT_TRUE(wait_until([&] { return lines.count_prefix("[Server] Connection from 127.0.0.1 dropped: over 65536 bytes") == 1; },
                           60.0));
    EXPECT_TRUE(flooder.closed_within(10.0));
    ::shutdown(flooder.fd(), SHUT_RDWR);
    writer.join();
}

// A player who asks and does not read is not read either while much is queued for it; once it has
// read, it is heard again.
TEST_F(StrangerLimits, APeerThatDoesNotReadIsNotReadUntilItHas) {
    start_server();
    new_account("flooder1")->close();
    Stranger flooder(port, 4096);
    ASSERT_TRUE(flooder.write(login_line("flooder1")));
    ASSERT_TRUE(flooder.read_line());
    LineCapture lines;
    constexpr int JUNK_LINES = 128 * 1024;  // some 8 MB of answers
    std::string junk;
    for (int i = 0; i < JUNK_LINES; ++i) junk += "x\n";
    std::thread writer([&] { flooder.write(junk + Json{{"action", "check_name"}, {"data", {{"name", "Afterwards"}}}}.dump() + "\n"); });
    // Some 17,000 refusals make the first MiB: a sanitized build on a loaded machine takes a while.
    EXPECT_TRUE(wait_until([&] {
        return lines.count_prefix("[Server] Connection from 127.0.0.1 not read: over 1048576 bytes of output queued") > 0;
    }, 90.0));
    // Reading everything: every line is answered, the connection was never dropped.
    int errors = 0;
    bool answered = false;
    while (auto line = flooder.read_line(30.0)) {
        if (line->find("\"name_valid\"") != std::string::npos) {
            answered = true;
            break;
        }
        ++errors;
    }
    writer.join();
    EXPECT_TRUE(answered);
    EXPECT_EQ(errors, JUNK_LINES);
    EXPECT_EQ(lines.count_prefix("[Server] Connection from 127.0.0.1 dropped"), 0u);
}

std::size_t open_descriptors() {
    std::size_t n = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (::readdir(d)) ++n;
        ::closedir(d);
    }
    return n;
}

// Raises and restores this process's soft limit of open files around a test.
class FileLimit {
public:
    FileLimit() { ::getrlimit(RLIMIT_NOFILE, &saved_); }
    ~FileLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    bool set_soft(rlim_t soft) {
        rlimit l = saved_;
        l.rlim_cur = soft;
        return ::setrlimit(RLIMIT_NOFILE, &l) == 0;
    }
    void restore() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    const rlimit& saved() const { return saved_; }

private:
    rlimit saved_{};
};

TEST_F(StrangerLimits, TheSoftLimitOfOpenFilesIsRaisedToTheHardOne) {
    FileLimit files;
    if (files.saved().rlim_max != RLIM_INFINITY && files.saved().rlim_max <= 512) GTEST_SKIP() << "hard limit too low";
    ASSERT_TRUE(files.set_soft(512));
    LineCapture lines;
    start_server();
    rlimit now{};
    ::getrlimit(RLIMIT_NOFILE, &now);
    EXPECT_EQ(now.rlim_cur, files.saved().rlim_max);
    EXPECT_EQ(lines.count_prefix("[Server] Open files: "), 1u);
    const auto printed = lines.lines();
    const auto it = std::find_if(printed.begin(), printed.end(), [](const std::string& l) { return l.rfind("[Server] Open files: ", 0) == 0; });
    ASSERT_NE(it, printed.end());
    EXPECT_NE(it->find("(raised from 512)"), std::string::npos) << *it;
}

// Out of descriptors, the server waits a moment before accepting again instead of spinning, says so
// once, and takes the connection that waited once descriptors are free.
TEST_F(StrangerLimits, OutOfDescriptorsTheServerPausesAcceptingAndRecovers) {
    start_server();
    FileLimit files;
    LineCapture lines;
    ASSERT_TRUE(files.set_soft(open_descriptors() + 6));
    std::vector<std::unique_ptr<Stranger>> clients;
    for (int i = 0; i < 12; ++i) {
        auto c = std::make_unique<Stranger>(port);
        if (!c->ok()) break;  // the test's own side is out of descriptors too
        clients.push_back(std::move(c));
    }
    ASSERT_FALSE(clients.empty());
    const bool paused = wait_until([&] { return lines.count_prefix("[Server] Cannot accept connections (") > 0; });
    files.restore();
    EXPECT_TRUE(paused);
    EXPECT_LE(lines.count_prefix("[Server] Cannot accept connections ("), 1u);  // not once per attempt
    // Every connection that waited is taken and served now.
    for (auto& c : clients) EXPECT_TRUE(c->answers());
}

}  // namespace
}  // namespace vd::test
