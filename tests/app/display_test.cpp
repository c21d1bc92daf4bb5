// Without a display the game says so and stops: it never runs on a driver that shows nothing unless
// SDL_VIDEODRIVER asks for one.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace vd {
namespace {

struct ClientRun {
    bool exited = false;  // false: still running when the time was up (then killed)
    int status = 0;
    std::string output;
};

// Runs the client binary with the given environment for at most `seconds`.
ClientRun run_client(const std::vector<std::string>& environment, double seconds) {
    const std::string exe = std::string(VALDRENN_BUILD_DIR) + "/valdrenn";
    int out[2];
    if (::pipe(out) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(out[1], STDERR_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        if (::chdir(VALDRENN_BUILD_DIR) != 0) ::_exit(126);
        std::vector<char*> env;
        for (const std::string& e : environment) env.push_back(const_cast<char*>(e.c_str()));
        env.push_back(nullptr);
        ::execle(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr), env.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ClientRun run;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char buf[4096];
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0) break;  // the client has gone
        run.output.append(buf, static_cast<size_t>(n));
    }
    ::close(out[0]);
    for (int i = 0; i < 100 && !run.exited; ++i) {
        run.exited = ::waitpid(child, &run.status, WNOHANG) == child;
        if (!run.exited) ::usleep(20000);
    }
    if (!run.exited) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    return run;
}

TEST(Display, WithoutOneTheClientPrintsWhyAndStops) {
    if (!std::filesystem::exists(std::string(VALDRENN_BUILD_DIR) + "/valdrenn")) GTEST_SKIP() << "no client binary";
    // A display address nobody serves; no Wayland either.
    const ClientRun run = run_client({"DISPLAY=127.0.0.1:5999", "HOME=/tmp", "SDL_AUDIODRIVER=dummy",
                                "XDG_RUNTIME_DIR=/tmp/valdrenn-no-runtime"},
                               20.0);
    ASSERT_TRUE(run.exited) << "the client kept running with no window; it printed:\n" << run.output;
    EXPECT_TRUE(WIFEXITED(run.status));
    EXPECT_NE(WEXITSTATUS(run.status), 0);
    size_t lines = 0;
    for (size_t at = 0; (at = run.output.find("[!] Could not open the display: ", at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, 1u) << run.output;
}

}  // namespace
}  // namespace vd
