/*
 * Runs a soak test: starts the server as a child process, enters the bots one after another, then
 * lets each play on its own thread for the configured time while the server's resident memory is
 * sampled. Quiet readings, with logins held back, are taken after a quarter of the run, at the
 * middle and at the end, with a plain reading each second in between for the peak. After the bots
 * stop and the server is terminated, the tally, the error lines of server and bots, and the memory
 * growth over the second half are printed as "[soak]" lines and checked against a list of
 * conditions; run() returns 0 only when none fails. Bot output reaches _line through a line sink
 * installed for the length of the run.
 */
#include "soak_run.h"

#include "bot_player.h"
#include "common/print_line.h"
#include "server_process.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace vd::bench {
namespace {

using Clock = std::chrono::steady_clock;

// fixed(40) gives "40.0"; fixed(1.5, 2) gives "1.50".
std::string fixed(double v, int decimals = 1) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

void sleep_until_second(Clock::time_point start, double second) {
    // Sleeping to an offset from start keeps later steps on schedule however long readings took; a
    // time already past returns at once.
    std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(second)));
}

// The server's resident size while no password hash is running: logins wait, the ones in flight
// finish, then the smallest of five readings 0.1 s apart (a moment's allocation is not growth).
long quiet_rss_kib(ServerProcess& server, SoakTally& tally) {
    tally.hold_logins = true;
    // The wait is capped at 10 s, so a stuck login delays the reading but cannot hang the run.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (tally.logins_in_flight.load() > 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    long least = -1;
    for (int i = 0; i < 5; ++i) {
        const long kib = server.rss_kib();
        // Failed readings (-1) are ignored; least stays -1 only when all five fail.
        if (kib >= 0 && (least < 0 || kib < least)) least = kib;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Logins resume only after the readings, so each quiet reading holds them back for about a
    // second on top of the wait.
    tally.hold_logins = false;
    return least;
}

// Every request the bots made: position reports, attacks, inventory requests and fetches, logins.
long long requests(const SoakTally& t) {
    // inventory_moves() counts requests sent, not completed.
    return t.moves.load() + t.attacks.load() + t.inventory_moves() + t.inventory_fetches.load() + t.logins.load();
}

}  // namespace

bool SoakRun::is_error_line(std::string_view line) {
    // Markers match anywhere in the line and are case-sensitive, hence both spellings of "failed"
    // and "cannot".
    for (std::string_view marker : {"[!]", "[Error]", "[Server Error]", "[Warning]", "failed", "Failed", "Cannot ",
                                    "cannot ", "not loaded"})
        if (line.find(marker) != std::string_view::npos) return true;
    return false;
}

long SoakRun::growth_bound_kib(long database_kib) {
    // A 600 KiB database gives 256 + 600 = 856 KiB; one of 5000 KiB, or an unknown size (-1),
    // gives 256 + 2000 = 2256 KiB.
    return NOISE_KIB + (database_kib < 0 ? PAGE_CACHE_KIB : std::min(PAGE_CACHE_KIB, database_kib));
}

// Matches the sink's function-and-pointer form; self is the SoakRun passed to set_line_sink.
void SoakRun::_sink(std::string_view line, void* self) { static_cast<SoakRun*>(self)->_line(line); }

void SoakRun::_line(std::string_view line) {
    // "[soak]" lines go straight to stdout and are flushed, and are never counted as errors even
    // when they contain a marker.
    if (line.rfind("[soak]", 0) == 0) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        return;
    }
    if (!is_error_line(line)) return;
    // Bots print from several threads, so the count and the kept lines share lines_mutex_; every
    // error line is counted, but only the first KEPT_PROBLEMS are kept, each cut to 300
    // characters.
    std::lock_guard lock(lines_mutex_);
    ++bot_error_count_;
    if (bot_errors_.size() < SoakTally::KEPT_PROBLEMS) bot_errors_.emplace_back(line.substr(0, 300));
}

int SoakRun::run() {
    // Installed before any bot exists, so no bot line is missed; every return path removes it
    // again.
    set_line_sink(&SoakRun::_sink, this);
    ServerProcess server(options_.server_exe, options_.maps_dir);
    if (!server.start(20)) {
        print_line("[soak] FAIL: the server did not start: " + server.error());
        // The server's output so far shows why it did not start.
        for (const std::string& l : server.lines()) print_line("[soak] server: " + l);
        set_line_sink(nullptr, nullptr);
        return 1;
    }
    print_line("[soak] server pid " + std::to_string(server.pid()) + " on 127.0.0.1:" + std::to_string(server.port()) +
               ", " + std::to_string(options_.bots) + " bots, " + fixed(options_.seconds) + " s of play");

    DeliveryClock unused;
    std::vector<std::unique_ptr<BotPlayer>> bots;
    for (int i = 0; i < options_.bots; ++i) {
        auto bot = std::make_unique<BotPlayer>(i, server.port(), unused);
        bot->listen_soak(tally_);
        // Bots enter one at a time; the first failure stops the loop, and the shortfall later
        // fails the run through entered.
        if (!bot->enter()) {
            tally_.problem("bot " + std::to_string(i) + " could not sign up, log in, create and enter");
            break;
        }
        // Each entry counts as a login, so the check for 2 × bots logins needs at least one more
        // per bot during play.
        tally_.logins.fetch_add(1);
        bots.push_back(std::move(bot));
    }

    const std::size_t entered = bots.size();
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    // Each bot plays on its own thread until stop is set, with a seed made different per bot by
    // adding its index.
    for (std::size_t i = 0; i < bots.size(); ++i)
        threads.emplace_back([&, i] { bots[i]->soak(stop, static_cast<unsigned>(20261216 + i)); });

    // Memory: after a warm-up (a quarter of the run), at the middle and at the end; between them the
    // plain reading once a second for the highest value seen.
    const auto start = Clock::now();
    // For a 40 s run: warm-up reading at 10 s, middle at 20 s, end at 40 s.
    const double warmup = options_.seconds / 4, middle = options_.seconds / 2;
    long peak = 0;
    auto watch_until = [&](double second) {
        // Starts one second after now, so time spent in quiet readings is skipped; plain readings
        // include passing allocations such as password hashes, so peak is only printed, never
        // checked.
        for (double t = std::chrono::duration<double>(Clock::now() - start).count() + 1; t < second; t += 1) {
            sleep_until_second(start, t);
            peak = std::max(peak, server.rss_kib());
        }
        sleep_until_second(start, second);
    };
    watch_until(warmup);
    const long rss_warm = quiet_rss_kib(server, tally_);
    watch_until(middle);
    const long rss_mid = quiet_rss_kib(server, tally_);
    // Taken right after the middle reading, so the second-half request count covers the same
    // window as rss_end - rss_mid.
    const long long requests_mid = requests(tally_);
    watch_until(options_.seconds);
    const long rss_end = quiet_rss_kib(server, tally_);
    // The database size at the end sets the growth bound.
    const long database_kib = server.database_kib();
    const long long requests_second_half = requests(tally_) - requests_mid;
    const double played = std::chrono::duration<double>(Clock::now() - start).count();

    // Bots are stopped, joined and destroyed before the server gets SIGTERM with 15 s of grace.
    stop = true;
    for (auto& t : threads) t.join();
    bots.clear();
    const int exit_code = server.stop(15);

    std::vector<std::string> server_errors;
    bool stopped = false;
    for (const std::string& l : server.lines()) {
        if (is_error_line(l)) server_errors.push_back(l);
        // A clean stop needs both exit code 0 and the "[Server] Stopped" line.
        stopped = stopped || l == "[Server] Stopped";
    }

    const SoakTally& t = tally_;
    std::string inventory;
    for (std::size_t i = 0; i < SoakTally::INVENTORY_ACTIONS.size(); ++i)
        inventory += std::string(" ") + SoakTally::INVENTORY_ACTIONS[i] + "=" + std::to_string(t.inventory_sent[i].load()) +
                     "/" + std::to_string(t.inventory_done[i].load());
    print_line("[soak] played=" + fixed(played) + "s bots=" + std::to_string(entered) +
               " logins=" + std::to_string(t.logins.load()) + " logouts=" + std::to_string(t.logouts.load()) +
               " moves=" + std::to_string(t.moves.load()) + " attacks=" + std::to_string(t.attacks.load()) +
               " hits=" + std::to_string(t.hits.load()) + " attack_refusals=" + std::to_string(t.attack_refusals.load()) +
               " loot=" + std::to_string(t.loot.load()) + " bag_full=" + std::to_string(t.bag_full.load()) +
               " damage_taken=" + std::to_string(t.damage_taken.load()));
    print_line("[soak] inventory requests sent/done:" + inventory + " refusals=" + std::to_string(t.inventory_refusals.load()) +
               " fetches=" + std::to_string(t.inventory_fetches.load()) + " barriers=" + std::to_string(t.barriers.load()));
    // Only the second half counts, so allocations made while warming up do not.
    const long growth = rss_end - rss_mid;
    const long bound = growth_bound_kib(database_kib);
    // A growth of 150 KiB over 100000 requests prints 150 × 1024 / 100000 ≈ 1.5 bytes.
    print_line("[soak] requests in the second half: " + std::to_string(requests_second_half) + ", growth per request " +
               fixed(requests_second_half > 0 ? double(growth) * 1024.0 / double(requests_second_half) : 0.0) + " bytes");
    print_line("[soak] server rss_kib after_warmup=" + std::to_string(rss_warm) + " middle=" + std::to_string(rss_mid) +
               " end=" + std::to_string(rss_end) + " growth_second_half=" + std::to_string(growth) +
               " bound=" + std::to_string(bound) + " (database_kib=" + std::to_string(database_kib) + ") peak_seen=" +
               std::to_string(peak) + " (password hashes)");

    std::vector<std::string> failures;
    if (entered != static_cast<std::size_t>(options_.bots)) failures.push_back("not every bot entered the world");
    // When any reading failed, the growth check is skipped because the difference would mean
    // nothing.
    if (rss_warm < 0 || rss_mid < 0 || rss_end < 0) failures.push_back("the server's memory could not be read");
    else if (growth > bound) failures.push_back("server memory grew by " + std::to_string(growth) + " KiB in the second half");
    if (exit_code != 0 || !stopped) failures.push_back("the server did not stop cleanly (exit " + std::to_string(exit_code) + ")");
    if (!server_errors.empty()) failures.push_back(std::to_string(server_errors.size()) + " error lines from the server");
    if (bot_error_count_ > 0) failures.push_back(std::to_string(bot_error_count_) + " error lines from the bots");
    if (t.problem_count() > 0) failures.push_back(std::to_string(t.problem_count()) + " unanswered or unexplained replies");
    // Each bot must log out at least once and log in again after its first entry.
    if (t.logouts.load() < options_.bots || t.logins.load() < 2LL * options_.bots) failures.push_back("too few logins and logouts");
    if (t.attacks.load() == 0 || t.moves.load() == 0) failures.push_back("no fighting or no movement");
    // Every inventory action must succeed at least once.
    for (std::size_t i = 0; i < SoakTally::INVENTORY_ACTIONS.size(); ++i)
        if (t.inventory_done[i].load() == 0) failures.push_back(std::string("no ") + SoakTally::INVENTORY_ACTIONS[i] + " succeeded");

    print_line("[soak] error lines: server=" + std::to_string(server_errors.size()) + " bots=" +
               std::to_string(bot_error_count_) + " unexplained=" + std::to_string(t.problem_count()));
    for (const std::string& l : server_errors) print_line("[soak]   server: " + l.substr(0, 300));
    for (const std::string& l : bot_errors_) print_line("[soak]   bot: " + l);
    for (const std::string& l : t.kept_problems()) print_line("[soak]   " + l);
    if (failures.empty()) {
        print_line("[soak] PASS");
    } else {
        for (const std::string& f : failures) print_line("[soak] FAIL: " + f);
    }
    // The sink points at this object, so it is removed before returning.
    set_line_sink(nullptr, nullptr);
    return failures.empty() ? 0 : 1;
}

}  // namespace vd::bench
