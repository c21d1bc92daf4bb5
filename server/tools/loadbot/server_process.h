#pragma once
// The game server executable run as a child process on a free loopback port with a database in a
// temporary folder: its memory is its own (read from /proc), and every line it prints is kept.
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vd::bench {

class ServerProcess {
public:
    // `exe` is the valdrenn-server executable; `maps_dir` may be empty (the server's default).
    ServerProcess(std::string exe, std::string maps_dir);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts the server and waits until it names the port it listens on. False (with the reason in
    // error()) when it does not come up within `seconds`.
    bool start(double seconds);
    unsigned short port() const { return port_; }
    pid_t pid() const { return pid_; }
    const std::string& error() const { return error_; }

    // The resident set size of the server process in KiB (VmRSS), or -1 when it cannot be read.
    long rss_kib() const;

    // The size of the server's database in KiB (pages times page size), -1 when it cannot be read.
    long database_kib() const;

    // SIGTERM (the server saves the characters in the world and stops), then waits up to `seconds`;
    // SIGKILL after that. Returns the exit code, or -1 when the server did not exit by itself.
    int stop(double seconds);

    // Every line the server printed on its standard output and error so far.
    std::vector<std::string> lines() const;

private:
    void _read_loop(int fd);

    std::string exe_;
    std::string maps_dir_;
    std::filesystem::path dir_;
    pid_t pid_ = -1;
    unsigned short port_ = 0;
    std::string error_;
    int exit_code_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::string> lines_;
    bool output_closed_ = false;
};

}  // namespace vd::bench
