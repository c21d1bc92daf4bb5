/*
 * Runs the server executable as a child process with a new database in a temporary folder made for
 * each instance, and learns its port from what it prints. start() forks and execs the server with
 * its standard output and error on a pipe, then waits on cv_ until the reader thread (_read_loop)
 * has parsed a listening line or seen the pipe close. That thread shares port_, lines_ and
 * output_closed_ with callers under mutex_. rss_kib() and database_kib() read the live process and
 * its database from outside; stop() terminates and reaps the child, then joins the reader.
 */
#include "server_process.h"

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <random>

namespace vd::bench {
namespace {

constexpr const char* LISTENING = "[Server] Listening on ";

// The port at the end of "[Server] Listening on HOST:PORT", 0 when the line is not that one.
unsigned short listening_port(const std::string& line) {
    if (line.rfind(LISTENING, 0) != 0) return 0;
    const auto colon = line.rfind(':');
    if (colon == std::string::npos) return 0;
    // strtol stops at the first non-digit; a missing number or one outside 1..65535 gives 0, which
    // callers read as "no port yet".
    const long port = std::strtol(line.c_str() + colon + 1, nullptr, 10);
    return port > 0 && port < 65536 ? static_cast<unsigned short>(port) : 0;
}

}  // namespace

ServerProcess::ServerProcess(std::string exe, std::string maps_dir) : exe_(std::move(exe)), maps_dir_(std::move(maps_dir)) {
    // The process id plus a random number keeps the folders of concurrent instances apart.
    dir_ = std::filesystem::temp_directory_path() / ("valdrenn_soak_" + std::to_string(::getpid()) + "_" +
                                                      std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir_);
}

ServerProcess::~ServerProcess() {
    // A child still running is stopped with 5 s of grace before the folder it writes into is
    // removed; the error_code keeps a failed removal from throwing out of the destructor.
    if (pid_ > 0) stop(5);
    if (reader_.joinable()) reader_.join();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

bool ServerProcess::start(double seconds) {
    int pipe_fds[2];
    // O_CLOEXEC keeps the pipe ends from passing into the server through exec; dup2 in the child
    // makes descriptors 1 and 2 without that flag, so the write end survives there as stdout and
    // stderr.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
        error_ = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    const std::string db = (dir_ / "soak.db").string();
    // Port 0 lets the server choose a free port, which is why start must read the port back from
    // its output.
    std::vector<std::string> args{exe_, "--host", "127.0.0.1", "--port", "0", "--db", db, "--save-interval", "2"};
    if (!maps_dir_.empty()) {
        args.push_back("--maps");
        args.push_back(maps_dir_);
    }
    std::vector<char*> argv;
    // argv points into args, so args must stay alive and unchanged until execv; execv takes
    // non-const char*, hence data().
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    // In the child: send output to the pipe and exec; _exit(127) ends a failed exec without
    // running the parent's destructors or atexit handlers.
    if (pid_ == 0) {
        ::dup2(pipe_fds[1], STDOUT_FILENO);
        ::dup2(pipe_fds[1], STDERR_FILENO);
        ::execv(exe_.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(pipe_fds[1]);
    // The write end is closed in the parent first, so once the child exits the reader sees end of
    // file instead of waiting forever.
    if (pid_ < 0) {
        ::close(pipe_fds[0]);
        error_ = std::string("fork: ") + std::strerror(errno);
        return false;
    }
    // The reader thread owns the read end and closes it when done.
    reader_ = std::thread([this, fd = pipe_fds[0]] { _read_loop(fd); });
    std::unique_lock lock(mutex_);
    // The predicate guards against spurious wakeups; the wait ends at the first of a known port,
    // closed output or `seconds`.
    const bool up = cv_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return port_ != 0 || output_closed_; });
    if (!up || port_ == 0) {
        error_ = output_closed_ ? "the server ended before it listened" : "the server did not name its port in time";
        return false;
    }
    return true;
}

void ServerProcess::_read_loop(int fd) {
    std::string buffer;
    char chunk[4096];
    for (;;) {
        // Reads until end of file or an error other than an interrupted call.
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        buffer.append(chunk, static_cast<std::size_t>(n));
        std::size_t nl;
        // Only complete lines are taken; a partial line stays in buffer for the next read. The
        // lock is taken per line so start() and lines() see each one at once.
        while ((nl = buffer.find('\n')) != std::string::npos) {
            std::string line = buffer.substr(0, nl);
            buffer.erase(0, nl + 1);
            std::lock_guard lock(mutex_);
            // Only the first listening line sets the port.
            if (port_ == 0) port_ = listening_port(line);
            lines_.push_back(std::move(line));
            cv_.notify_all();
        }
    }
    ::close(fd);
    std::lock_guard lock(mutex_);
    // A last line with no newline is kept as well.
    if (!buffer.empty()) lines_.push_back(buffer);
    output_closed_ = true;
    cv_.notify_all();
}

long ServerProcess::rss_kib() const {
    // After stop() pid_ is -1, so a reaped server reads as -1.
    if (pid_ <= 0) return -1;
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    std::string key;
    // Each /proc status line is "Key: value unit"; a non-matching key has the rest of its line
    // skipped. VmRSS is given in kB.
    while (in >> key) {
        if (key == "VmRSS:") {
            long kib = -1;
            in >> kib;
            return kib;
        }
        std::string rest;
        std::getline(in, rest);
    }
    return -1;
}

long ServerProcess::database_kib() const {
    // The database as the server sees it (its pages in the file and in the write-ahead log), read
    // through a read-only connection of our own.
    sqlite3* db = nullptr;
    long kib = -1;
    const std::string path = (dir_ / "soak.db").string();
    // A database file that does not exist yet fails to open read-only, leaving -1.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size()", -1, &st,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            kib = static_cast<long>(sqlite3_column_int64(st, 0) / 1024);
        sqlite3_finalize(st);
    }
    // Closed even when opening failed, since sqlite3_open_v2 can still return a handle then.
    sqlite3_close(db);
    return kib;
}

int ServerProcess::stop(double seconds) {
    // A second call returns the code recorded by the first.
    if (pid_ <= 0) return exit_code_;
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    pid_t done = 0;
    // Polls every 20 ms until the child is reaped or the deadline passes.
    while ((done = ::waitpid(pid_, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Still running at the deadline: SIGKILL and a blocking waitpid reap it. A death by signal
    // also counts as -1.
    if (done == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        exit_code_ = -1;
    } else {
        exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    pid_ = -1;
    // The child is gone by now, so its end of the pipe is closed and the reader can finish.
    if (reader_.joinable()) reader_.join();
    return exit_code_;
}

std::vector<std::string> ServerProcess::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

}  // namespace vd::bench
