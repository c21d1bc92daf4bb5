// valdrenn-loadbot: benchmarks of the game server, run against an in-process server on a free
// loopback port with a database in a temporary folder.
//
//   valdrenn-loadbot play   [--players 200] [--seconds 20]   N players moving at 10 reports a second
//                                                           and attacking: tick time, delivery delay, CPU
//   valdrenn-loadbot logins [--clients 4] [--seconds 10]    logins per second with real Argon2id
//   valdrenn-loadbot idle   [--connections 1000]            memory with idle connections
//   valdrenn-loadbot soak   [--bots 8] [--seconds 40] [--server PATH]
//                           bots logging in and out, walking, fighting and moving inventory items
//                           against valdrenn-server run as its own process; fails (exit 1) when the
//                           server's memory grows in the second half or anything prints an error line
//
// Result lines start with "[bench]" ("[soak]"); everything else the server and the clients print is dropped.
#include "bot_player.h"
#include "common/print_line.h"
#include "soak_run.h"
#include "network/game_client.h"
#include "server/core/game_server.h"

#include <asio.hpp>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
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

double process_cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double rss_mb() {
    std::ifstream in("/proc/self/status");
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
    double get(const std::string& key, double fallback) const {
        auto it = numbers.find(key);
        return it == numbers.end() ? fallback : it->second;
    }
};

// A server in this process with its own temporary database.
class BenchServer {
public:
    explicit BenchServer(const Args& args, bool real_hashing) {
        dir_ = std::filesystem::temp_directory_path() / ("valdrenn_bench_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir_);
        ServerOptions o;
        o.port = 0;
        o.db_path = (dir_ / "bench.db").string();
        o.maps_dir = args.maps_dir;
        o.save_interval = 30;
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

private:
    std::filesystem::path dir_;
    std::unique_ptr<GameServer> server_;
    unsigned short port_ = 0;
};

int run_play(const Args& args) {
    const int players = static_cast<int>(args.get("players", 200));
    const double seconds = args.get("seconds", 20);
    BenchServer bs(args, false);
    DeliveryClock delivery;
    std::vector<std::unique_ptr<BotPlayer>> bots;
    for (int i = 0; i < players; ++i) {
        auto bot = std::make_unique<BotPlayer>(i, bs.port(), delivery);
        if (!bot->enter()) {
            print_line("[bench] play: player " + std::to_string(i) + " could not enter the world");
            return 1;
        }
        bots.push_back(std::move(bot));
    }
    for (auto& bot : bots) delivery.add_sender(bot->char_id(), bot.get());
    for (auto& bot : bots) bot->listen();

    std::atomic<bool> running{true};
    std::thread drainer([&] {
        while (running) {
            for (auto& bot : bots) bot->drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    // Every player reports its position 10 times a second and attacks once a second.
    std::thread driver([&] {
        auto next = Clock::now();
        long long step = 0;
        while (running) {
            next += std::chrono::milliseconds(100);
            for (auto& bot : bots) bot->step(step);
            ++step;
            std::this_thread::sleep_until(next);
        }
    });

    std::this_thread::sleep_for(std::chrono::seconds(3));  // warm-up
    bs.server().reset_tick_stats();
    delivery.reset();
    const double cpu0 = process_cpu_seconds();
    const double loop0 = bs.server().loop_cpu_seconds();
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const double loop_cpu = bs.server().loop_cpu_seconds() - loop0;
    const double cpu = process_cpu_seconds() - cpu0;
    const auto ticks = bs.server().tick_stats();
    const auto d = delivery.summary();
    running = false;
    driver.join();
    drainer.join();

    print_line("[bench] play players=" + std::to_string(players) + " seconds=" + fixed(wall, 1) +
               " ticks=" + std::to_string(ticks.ticks) + " tick_ms_median=" + fixed(ticks.median_ms, 3) +
               " tick_ms_p99=" + fixed(ticks.p99_ms, 3));
    print_line("[bench] play delivery update_state->player_update: samples=" + std::to_string(d.samples) +
               " p50_ms=" + fixed(d.p50_ms) + " p99_ms=" + fixed(d.p99_ms) + " max_ms=" + fixed(d.max_ms) +
               " reports_sent=" + std::to_string(d.sent) + " updates_received=" + std::to_string(d.received) +
               " unmatched=" + std::to_string(d.unmatched));
    print_line("[bench] play cpu: server_event_loop=" + fixed(100.0 * loop_cpu / wall, 1) +
               "% of one core; whole process (server and bots)=" + fixed(100.0 * cpu / wall, 1) +
               "% of one core; rss_mb=" + fixed(rss_mb(), 1));
    bots.clear();
    return 0;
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
    const double before = rss_mb();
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
    const double after = rss_mb();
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
    if (args.mode == "logins") return vd::bench::run_logins(args);
    if (args.mode == "idle") return vd::bench::run_idle(args);
    if (args.mode == "soak") return vd::bench::run_soak(args);
    vd::print_line("[bench] usage: valdrenn-loadbot play|logins|idle|soak [--players N] [--seconds S] [--clients C] "
                   "[--connections N] [--bots N] [--maps DIR] [--server PATH]");
    return 2;
}
