#pragma once
// The bots of one load run. Most are fast bots, read by two receiving threads; every `full_every`-th
// keeps the client's own connection and parser and checks what it is told of the players around it.
// The bots keep their own copy of who sees whom (fed with every report they send), from which they
// know how many updates the reports should bring and which players each full bot should be shown.
#include "area_check.h"
#include "bot_player.h"
#include "bot_receiver.h"
#include "delivery_clock.h"
#include "fast_bot.h"
#include "load_map.h"
#include "server/world/interest_grid.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vd::bench {

// What the bots' process is asked to run.
struct BotsRun {
    int players = 200;
    double seconds = 20;
    bool burst = false;
    bool spread = true;
    int full_every = 20;
    unsigned short port = 0;
    std::string db_path;  // the server's database, where each character is put at its place before it enters
};

class BotCrowd {
public:
    using Clock = std::chrono::steady_clock;

    BotCrowd(const BotsRun& run, DeliveryClock& clock);

    // Every bot enters the world at its place on the map; the error text, or nothing.
    std::optional<std::string> enter();
    // One report of every bot (and its attack every tenth step), each `spacing` after the last.
    void step(long long n, Clock::duration spacing, Clock::time_point& next);
    // While on, each report adds the number of players that should receive it.
    void count_expected(bool on) { counting_ = on; }
    std::size_t expected_updates() const { return expected_; }

    struct Traffic {
        std::uint64_t bytes = 0, player_update_bytes = 0, enemy_update_bytes = 0, lines = 0, spawns = 0, despawns = 0;
    };
    // What the fast bots have received so far.
    Traffic traffic() const;
    std::size_t fast_bots() const { return members_.size() - checks_.size(); }
    // Fast bots whose connection the server closed.
    std::size_t closed() const;
    // The full bots' findings, once every report has been handled: faults in what they were told, and
    // those whose players differ from the ones their area should hold.
    std::string check_line() const;
    void stop();

private:
    struct Member {
        std::unique_ptr<BotPlayer> full;
        std::unique_ptr<FastBot> fast;
        long long char_id = 0;
        double home_x = 0, home_y = 0;
    };
    void _step(Member& m, int index, long long n);
    void _fast_step(Member& m, int index, long long n, double x);

    BotsRun run_;
    LoadMap map_;
    DeliveryClock& clock_;
    InterestGrid mirror_;
    std::vector<Member> members_;
    std::vector<std::unique_ptr<AreaCheck>> checks_;
    std::vector<std::unique_ptr<BotReceiver>> receivers_;
    std::atomic<bool> timing_{false};
    bool counting_ = false;
    std::size_t expected_ = 0;
};

}  // namespace vd::bench
