// valdrenn-loadbot: benchmarks of the game server on a free loopback port with a database in a
// temporary folder: in this process (the bots of "play" run in a second process), or for "soak" the
// valdrenn-server executable.
//
//   valdrenn-loadbot play   [--players 200] [--seconds 20]   N players moving at 10 reports a second
//                           [--spread 1] [--full-every 20]  and attacking on a map generated for the run:
//                           [--flush-ms 4] [--burst 1]      tick time, delivery delay, CPU, traffic
//                           [--bots-nice 10]                (--spread 0: everyone in one place;
//                                                           --full-every: one bot in that many keeps the
//                                                           client's parser and checks what it is shown;
//                                                           --burst: all reports at once, not spread;
//                                                           --bots-nice: the bots' scheduling priority)
//   valdrenn-loadbot logins [--clients 4] [--seconds 10]    logins per second with real Argon2id
//   valdrenn-loadbot idle   [--connections 1000]            memory with idle connections
//   valdrenn-loadbot soak   [--bots 8] [--seconds 40] [--server PATH]
//                           bots logging in and out, walking, fighting and moving inventory items
//                           against valdrenn-server run as its own process; fails (exit 1) when the
//                           server's memory grows in the second half or anything prints an error line
//
// Result lines start with "[bench]" ("[soak]"); everything else the server and the clients print is dropped.
#include "bot_crowd.h"
#include "common/print_line.h"
#include "load_map.h"
#include "soak_run.h"
#include "network/game_client.h"
#include "server/core/game_server.h"
#include "server/core/server_paths.h"

#include <asio.hpp>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace vd::bench {
namespace {

using Clock = std::chrono::steady_clock;

void quiet_sink(std::string_view line, void*) {
    if (line.rfind("[bench]", 0) != 0) return;
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::string fixed(double v, int decimals = 2) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

struct Args {
    std::string mode;
    std::map<std::string, double> numbers;
    std::string maps_dir;
    std::string server_exe;
    std::string db;                             // --db: a PostgreSQL URI (or file) instead of a temporary file
    std::vector<unsigned short> server_ports;   // --server-ports P1,P2: one server on each, behind --front-port
    double get(const std::string& key, double fallback) const {
        auto it = numbers.find(key);
        return it == numbers.end() ? fallback : it->second;
    }
};

// A server in this process with its own temporary database.
class BenchServer {
public:
    // With a load map, the server plays on it (written into the temporary folder with its catalogues).
    BenchServer(const Args& args, bool real_hashing, const LoadMap* map = nullptr, unsigned short port = 0) {
        dir_ = std::filesystem::temp_directory_path() / ("valdrenn_bench_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir_);
        ServerOptions o;
        o.port = port;
        o.db_path = args.db.empty() ? (dir_ / "bench.db").string() : args.db;
        o.maps_dir = args.maps_dir;
        if (map) {
            o.maps_dir = (dir_ / "maps").string();
            o.data_dir = (dir_ / "data").string();
            map->write(o.maps_dir, o.data_dir, default_data_dir());
        }
        db_path_ = o.db_path;
        o.save_interval = args.get("save-interval", 30);
        o.flush_interval_ms = args.get("flush-ms", o.flush_interval_ms);
        if (!real_hashing) {
            o.hash_ops = 1;
            o.hash_mem = 8192;
        }
        server_ = std::make_unique<GameServer>(o);
        port_ = server_->start();
    }
    ~BenchServer() {
        server_->stop();
        server_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    GameServer& server() { return *server_; }
    unsigned short port() const { return port_; }
    const std::string& db_path() const { return db_path_; }

private:
    std::filesystem::path dir_;
    std::string db_path_;
    std::unique_ptr<GameServer> server_;
    unsigned short port_ = 0;
};

// CPU time (user + system, all threads) of a process so far, seconds, from /proc/<pid>/stat.
double process_cpu_seconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');  // the command name may hold spaces
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double utime = 0;
    double stime = 0;
    for (int n = 3; fields >> field; ++n) {  // field 3 is the state
        if (n == 14) utime = std::atof(field.c_str());
        if (n == 15) {
            stime = std::atof(field.c_str());
            break;
        }
    }
    return (utime + stime) / double(sysconf(_SC_CLK_TCK));
}

double rss_mb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            in >> kb;
            return kb / 1024.0;
        }
        std::string rest;
        std::getline(in, rest);
    }
    return 0;
}

std::string load_average() {
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

// A pipe that carries whole text lines between the two processes of the play benchmark.
class LinePipe {
public:
    LinePipe() {
        int fds[2];
        if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
        read_fd_ = fds[0];
        write_fd_ = fds[1];
    }
    // One end handed over by the parent process.
    LinePipe(int read_fd, int write_fd) : read_fd_(read_fd), write_fd_(write_fd) {}
    int read_fd() const { return read_fd_; }
    int write_fd() const { return write_fd_; }
    ~LinePipe() {
        close_read();
        close_write();
    }
    void close_read() {
        if (read_fd_ >= 0) ::close(read_fd_);
        read_fd_ = -1;
    }
    void close_write() {
        if (write_fd_ >= 0) ::close(write_fd_);
        write_fd_ = -1;
    }
    void write_line(const std::string& line) {
        const std::string text = line + "\n";
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(write_fd_, text.data() + done, text.size() - done);
            if (n <= 0) return;
            done += static_cast<std::size_t>(n);
        }
    }
    // The next line, or nothing when the other side has closed its end.
    std::optional<std::string> read_line() {
        for (;;) {
            const auto nl = buffer_.find('\n');
            if (nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            char chunk[512];
            const ssize_t n = ::read(read_fd_, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

private:
    int read_fd_ = -1;
    int write_fd_ = -1;
    std::string buffer_;
};

// The bots' side of the play benchmark, in its own process: N players enter, then each reports its
// position 10 times a second (the reports of all players spread evenly over each 100 ms) and attacks
// once a second. Tells the server's side when the measured window starts and ends, then the figures.
int run_bots(const BotsRun& run, LinePipe& to_server) {
    DeliveryClock delivery(static_cast<std::size_t>(run.players));
    BotCrowd crowd(run, delivery);
    if (auto error = crowd.enter()) {
        to_server.write_line("failed " + *error);
        return 1;
    }

    std::atomic<bool> running{true};
    std::atomic<bool> counting{false};
    std::thread driver([&] {
        // Spread: one player's report every 100 ms / N. Burst: all N reports at the start of each 100 ms.
        const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(100));
        const auto spacing = run.burst ? Clock::duration::zero() : period / run.players;
        auto next = Clock::now();
        for (long long step = 0; running; ++step) {
            crowd.count_expected(counting.load());
            crowd.step(step, spacing, next);
            if (!run.burst) continue;
            next += period;
            std::this_thread::sleep_until(next);
        }
    });

    std::this_thread::sleep_for(std::chrono::seconds(3));  // warm-up
    delivery.reset();
    counting = true;
    const auto traffic0 = crowd.traffic();
    const double cpu0 = process_cpu_seconds(::getpid());
    to_server.write_line("start");
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(run.seconds));
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const double cpu = process_cpu_seconds(::getpid()) - cpu0;
    const auto traffic1 = crowd.traffic();
    to_server.write_line("end");
    const auto d = delivery.summary();
    running = false;
    driver.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the last reports reach everyone

    const double fast = double(std::max<std::size_t>(1, crowd.fast_bots()));
    const double bytes = double(traffic1.bytes - traffic0.bytes);
    auto share = [&](std::uint64_t part) { return fixed(bytes > 0 ? 100.0 * double(part) / bytes : 0.0, 1) + "%"; };
    to_server.write_line("delivery samples=" + std::to_string(d.samples) + " p50_ms=" + fixed(d.p50_ms) +
                         " p99_ms=" + fixed(d.p99_ms) + " max_ms=" + fixed(d.max_ms) + " reports_sent=" +
                         std::to_string(d.sent) + " updates_received=" + std::to_string(d.received) +
                         " updates_expected=" + std::to_string(crowd.expected_updates()) +
                         " unmatched=" + std::to_string(d.unmatched));
    to_server.write_line("traffic (fast bots) bytes_per_player_per_s=" + fixed(bytes / fast / wall, 0) +
                         " lines_per_player_per_s=" + fixed(double(traffic1.lines - traffic0.lines) / fast / wall, 1) +
                         " player_update_share=" + share(traffic1.player_update_bytes - traffic0.player_update_bytes) +
                         " enemy_update_share=" + share(traffic1.enemy_update_bytes - traffic0.enemy_update_bytes) +
                         " spawns=" + std::to_string(traffic1.spawns - traffic0.spawns) +
                         " despawns=" + std::to_string(traffic1.despawns - traffic0.despawns) +
                         " closed=" + std::to_string(crowd.closed()));
    to_server.write_line("check " + crowd.check_line());
    to_server.write_line("bots cpu=" + fixed(100.0 * cpu / wall, 1) + "% rss_mb=" + fixed(rss_mb(::getpid()), 1));
    crowd.stop();
    return 0;
}

// The bots' process: "valdrenn-loadbot bots --players N ... --port-fd A --report-fd B", started by
// the play benchmark with the two pipe ends it reads the port and database from and reports to.
int run_bots_process(const Args& args) {
    LinePipe from_server(static_cast<int>(args.get("port-fd", -1)), -1);
    LinePipe to_server(-1, static_cast<int>(args.get("report-fd", -1)));
    auto port_line = from_server.read_line();
    if (!port_line) return 1;
    BotsRun run;
    run.players = std::max(2, static_cast<int>(args.get("players", 200)));
    run.seconds = args.get("seconds", 20);
    run.burst = args.get("burst", 0) != 0;
    run.spread = args.get("spread", 1) != 0;
    run.full_every = std::max(1, static_cast<int>(args.get("full-every", 20)));
    const auto space = port_line->find(' ');
    run.port = static_cast<unsigned short>(std::atoi(port_line->substr(0, space).c_str()));
    run.db_path = space == std::string::npos ? "" : port_line->substr(space + 1);
    return run_bots(run, to_server);
}

// Starts this program again as the bots' process. Its receive threads each allocate and free their
// messages; a larger per-thread cache of freed blocks keeps them out of the shared heap's locks.
// The bots run at a lower priority (nice) than the server: the load generator shares the server's
// cores here, and its runnable receive threads must not keep the server's one event-loop thread
// waiting for a core, which a server on its own machine never does. Every delay the bots themselves
// add (reading each line on its receiving thread) still counts.
pid_t start_bots_process(const Args& args, int players, int nice, int port_fd, int report_fd) {
    std::string tunables = "glibc.malloc.tcache_count=1024";
    if (const char* old = std::getenv("GLIBC_TUNABLES"); old && *old) tunables = std::string(old) + ":" + tunables;
    std::vector<std::string> argv_text = {"valdrenn-loadbot", "bots", "--players", std::to_string(players), "--seconds",
                                          fixed(args.get("seconds", 20), 3), "--port-fd", std::to_string(port_fd),
                                          "--report-fd", std::to_string(report_fd)};
    for (const char* key : {"burst", "spread", "full-every"})
        if (args.numbers.count(key)) argv_text.insert(argv_text.end(), {std::string("--") + key, fixed(args.get(key, 0), 0)});
    std::fflush(stdout);
    const pid_t pid = ::fork();  // before any thread is started
    if (pid != 0) return pid;
    ::setenv("GLIBC_TUNABLES", tunables.c_str(), 1);
    if (nice != 0) ::setpriority(PRIO_PROCESS, 0, nice);  // before any thread: threads inherit it
    std::vector<char*> argv;
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv("/proc/self/exe", argv.data());
    std::_Exit(127);
}

// The play benchmark: the server runs in this process, the bots in a child process, so that the
// CPU use of each is measured on its own. The map is generated for the run (LoadMap).
int run_play(const Args& args) {
    const int players = std::max(2, static_cast<int>(args.get("players", 200)));
    const bool spread = args.get("spread", 1) != 0;
    LinePipe to_bots;
    LinePipe to_server;
    const int nice = static_cast<int>(args.get("bots-nice", 10));
    const pid_t child = start_bots_process(args, players, nice, to_bots.read_fd(), to_server.write_fd());
    if (child < 0) {
        print_line("[bench] play: fork failed");
        return 1;
    }
    to_bots.close_read();
    to_server.close_write();
    int status = 0;
    {
        const LoadMap map(players, spread);
        // One server, or several on one database behind a front (HAProxy) the bots connect to.
        std::vector<std::unique_ptr<BenchServer>> servers;
        if (args.server_ports.empty()) servers.push_back(std::make_unique<BenchServer>(args, false, &map));
        for (unsigned short port : args.server_ports)
            servers.push_back(std::make_unique<BenchServer>(args, false, &map, port));
        const auto bots_port = args.server_ports.empty() ? servers[0]->port()
                                                         : static_cast<unsigned short>(args.get("front-port", 0));
        to_bots.write_line(std::to_string(bots_port) + " " + servers[0]->db_path());
        double server_cpu0 = 0;
        std::vector<double> loop0(servers.size(), 0.0);
        double bots_cpu0 = 0;
        Clock::time_point t0;
        std::string result = "play: the bots stopped early";
        std::vector<std::string> bot_lines;
        while (auto line = to_server.read_line()) {
            if (*line == "start") {
                for (auto& bs : servers) bs->server().reset_tick_stats();
                server_cpu0 = process_cpu_seconds(::getpid());
                bots_cpu0 = process_cpu_seconds(child);
                for (std::size_t i = 0; i < servers.size(); ++i) loop0[i] = servers[i]->server().loop_cpu_seconds();
                t0 = Clock::now();
            } else if (*line == "end") {
                const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
                const double server_cpu = process_cpu_seconds(::getpid()) - server_cpu0;
                const double bots_cpu = process_cpu_seconds(child) - bots_cpu0;
                double loop_cpu = 0;
                GameServer::TickStats ticks;
                for (std::size_t i = 0; i < servers.size(); ++i) {
                    GameServer& server = servers[i]->server();
                    const double loop = server.loop_cpu_seconds() - loop0[i];
                    const auto t = server.tick_stats();
                    loop_cpu += loop;
                    if (t.p99_ms >= ticks.p99_ms) ticks = t;  // the worse server speaks for all
                    if (servers.size() > 1)
                        print_line("[bench] play server " + std::to_string(i + 1) + " of " + std::to_string(servers.size()) +
                                   ": players=" + std::to_string(server.players_in_world()) + " tick_ms_median=" +
                                   fixed(t.median_ms, 3) + " tick_ms_p99=" + fixed(t.p99_ms, 3) + " event loop cpu=" +
                                   fixed(100.0 * loop / wall, 1) + "% per player=" +
                                   fixed(100.0 * loop / wall / std::max<std::size_t>(1, server.players_in_world()), 3) + "%");
                }
                print_line("[bench] play players=" + std::to_string(players) + (spread ? " spread" : " in_one_place") +
                           " map_px=" + fixed(map.pixel_width(), 0) + " enemies=" + std::to_string(map.enemies()) +
                           " servers=" + std::to_string(servers.size()) + " seconds=" + fixed(wall, 1) +
                           " ticks=" + std::to_string(ticks.ticks) + " tick_ms_median=" + fixed(ticks.median_ms, 3) +
                           " tick_ms_p99=" + fixed(ticks.p99_ms, 3) + " bots_nice=" + std::to_string(nice) +
                           " load_average=" + load_average());
                print_line("[bench] play cpu (% of one core): server process=" + fixed(100.0 * server_cpu / wall, 1) +
                           " (event loop " + fixed(100.0 * loop_cpu / wall, 1) + ") per player=" +
                           fixed(100.0 * server_cpu / wall / players, 3) + " bots process=" +
                           fixed(100.0 * bots_cpu / wall, 1) + " server rss_mb=" + fixed(rss_mb(::getpid()), 1) +
                           " bots rss_mb=" + fixed(rss_mb(child), 1));
                result.clear();
            } else if (line->rfind("failed ", 0) == 0) {
                result = "play: " + line->substr(7);
            } else {
                bot_lines.push_back(*line);
            }
        }
        for (const auto& l : bot_lines) print_line("[bench] play " + l);
        if (!result.empty()) print_line("[bench] " + result);
        ::waitpid(child, &status, 0);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

int run_logins(const Args& args) {
    const int clients = static_cast<int>(args.get("clients", 4));
    const double seconds = args.get("seconds", 10);
    BenchServer bs(args, true);
    std::vector<std::unique_ptr<GameClient>> conns;
    for (int i = 0; i < clients; ++i) {
        auto c = std::make_unique<GameClient>("127.0.0.1", bs.port());
        c->connect();
        const std::string user = "bench_" + std::to_string(i);
        Json signup = {{"action", "signup"},
                       {"data", {{"first_name", "Bench"}, {"last_name", "Bot"}, {"username", user},
                                 {"email", user + "@bench.local"}, {"password", "benchpass"}, {"confirm_password", "benchpass"}}}};
        if (!c->request(signup, "signup_ok", 10)) {
            print_line("[bench] logins: signup failed");
            return 1;
        }
        conns.push_back(std::move(c));
    }
    std::atomic<bool> running{true};
    std::mutex m;
    std::vector<double> latencies;
    std::vector<std::thread> threads;
    const auto t0 = Clock::now();
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            const std::string user = "bench_" + std::to_string(i);
            while (running) {
                const auto s = Clock::now();
                auto reply = conns[i]->login(user, "benchpass");
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - s).count();
                if (!reply) continue;
                std::lock_guard lock(m);
                latencies.push_back(ms);
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    running = false;
    for (auto& t : threads) t.join();
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    std::sort(latencies.begin(), latencies.end());
    auto pct = [&](double p) { return latencies.empty() ? 0.0 : latencies[std::min(latencies.size() - 1, size_t(latencies.size() * p))]; };
    print_line("[bench] logins clients=" + std::to_string(clients) + " seconds=" + fixed(wall, 1) + " logins=" +
               std::to_string(latencies.size()) + " logins_per_second=" + fixed(latencies.size() / wall, 1) +
               " latency_ms_p50=" + fixed(pct(0.5), 1) + " p99=" + fixed(pct(0.99), 1) + " (Argon2id, libsodium interactive limits)");
    return 0;
}

int run_idle(const Args& args) {
    const int count = static_cast<int>(args.get("connections", 1000));
    BenchServer bs(args, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double before = rss_mb(::getpid());
    asio::io_context io;
    std::vector<std::unique_ptr<asio::ip::tcp::socket>> sockets;
    const asio::ip::tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), bs.port());
    for (int i = 0; i < count; ++i) {
        auto s = std::make_unique<asio::ip::tcp::socket>(io);
        asio::error_code ec;
        s->connect(ep, ec);
        if (ec) {
            print_line("[bench] idle: connection " + std::to_string(i) + " failed: " + ec.message());
            return 1;
        }
        sockets.push_back(std::move(s));
    }
    for (int i = 0; i < 100 && bs.server().connection_count() < static_cast<size_t>(count); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double after = rss_mb(::getpid());
    // One more client still gets answered at once while the others sit idle.
    GameClient probe("127.0.0.1", bs.port());
    probe.connect();
    const auto s = Clock::now();
    auto reply = probe.request(Json{{"action", "check_name"}, {"data", {{"name", "Probe"}}}}, std::nullopt, 5);
    const double probe_ms = std::chrono::duration<double, std::milli>(Clock::now() - s).count();
    print_line("[bench] idle connections=" + std::to_string(bs.server().connection_count()) + " rss_before_mb=" +
               fixed(before, 1) + " rss_after_mb=" + fixed(after, 1) + " per_connection_kb=" +
               fixed((after - before) * 1024.0 / count, 1) + " request_round_trip_ms=" + fixed(probe_ms, 2) +
               (reply ? "" : " (no reply)"));
    return 0;
}

int run_soak(const Args& args) {
    SoakOptions o;
    o.bots = std::max(1, static_cast<int>(args.get("bots", 8)));
    o.seconds = std::max(4.0, args.get("seconds", 40));
    o.maps_dir = args.maps_dir;
    o.server_exe = args.server_exe;
    if (o.server_exe.empty()) {
        // The server executable lands beside this one.
        std::error_code ec;
        const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
        o.server_exe = ((ec ? std::filesystem::path(".") : self.parent_path()) / "valdrenn-server").string();
    }
    return SoakRun(o).run();
}

Args parse(int argc, char** argv) {
    Args a;
    a.mode = argc > 1 ? argv[1] : "";
    for (int i = 2; i + 1 < argc; i += 2) {
        std::string key = argv[i];
        if (key.rfind("--", 0) == 0) key = key.substr(2);
        if (key == "maps") {
            a.maps_dir = argv[i + 1];
            continue;
        }
        if (key == "server") {
            a.server_exe = argv[i + 1];
            continue;
        }
        if (key == "db") {
            a.db = argv[i + 1];
            continue;
        }
        if (key == "server-ports") {
            std::stringstream list(argv[i + 1]);
            std::string port;
            while (std::getline(list, port, ','))
                a.server_ports.push_back(static_cast<unsigned short>(std::atoi(port.c_str())));
            continue;
        }
        a.numbers[key] = std::atof(argv[i + 1]);
    }
    return a;
}

}  // namespace
}  // namespace vd::bench

int main(int argc, char** argv) {
    vd::set_line_sink(vd::bench::quiet_sink, nullptr);
    const auto args = vd::bench::parse(argc, argv);
    if (args.mode == "play") return vd::bench::run_play(args);
    if (args.mode == "bots") return vd::bench::run_bots_process(args);
    if (args.mode == "logins") return vd::bench::run_logins(args);
    if (args.mode == "idle") return vd::bench::run_idle(args);
    if (args.mode == "soak") return vd::bench::run_soak(args);
    vd::print_line("[bench] usage: valdrenn-loadbot play|logins|idle|soak [--players N] [--seconds S] [--spread 0|1] [--full-every K] "
                   "[--flush-ms MS] [--burst 1] [--bots-nice N] [--save-interval S] [--db URI] "
                   "[--server-ports P1,P2 --front-port P] "
                   "[--clients C] [--connections N] [--bots N] [--maps DIR] [--server PATH]");
    return 2;
}
