#pragma once
// One simulated player of the load benchmark.
#include "area_check.h"
#include "common/json_util.h"
#include "delivery_clock.h"
#include "network/game_client.h"
#include "soak_tally.h"

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vd::bench {

class BotPlayer {
public:
    using Clock = std::chrono::steady_clock;

    // Called between the character's creation and its entry into the world, with its id and stats.
    using BeforeEntry = std::function<void(long long char_id, const Json& stats)>;

    BotPlayer(int index, unsigned short port, DeliveryClock& clock);
    // Signs up, logs in, creates a character and enters the world.
    bool enter(const BeforeEntry& before_entry = nullptr);
    // Every message received goes to `check` (call before enter(), so that the first snapshot is
    // seen); each "player_update" is timed while `timing` is set.
    void listen(AreaCheck& check, const std::atomic<bool>& timing);
    // One report of step n at x (every call) and an attack (every tenth).
    void step(long long n, double x);
    // Stops listening and closes the connection.
    void stop();

    long long char_id() const { return char_id_; }
    int index() const { return index_; }
    // Where the character entered the world: the place it plays around.
    double home_x() const { return x0_; }
    double home_y() const { return y0_; }

    // Soak play: from now on every message the bot receives is counted in `tally`. Call before enter().
    void listen_soak(SoakTally& tally);
    // Plays until `stop`: walks to the nearest enemy and attacks it, moves, equips, unequips and drops
    // inventory items one request at a time, and every few seconds logs out and in again. Every
    // request must be answered by its success reply or by a refusal that the play explains.
    void soak(const std::atomic<bool>& stop, unsigned seed);

private:
    struct SoakView;  // what the receive thread's handler and the bot's own thread share
    void _entered(const Json& reply);
    void _soak_step(long long n);
    void _soak_inventory(std::mt19937& rng);
    // Waits until every request sent so far is answered, then checks the counts; false on time-out.
    bool _soak_barrier();
    bool _soak_log_in(const std::atomic<bool>& stop);
    void _soak_log_out();

    int index_;
    GameClient client_;
    DeliveryClock& clock_;
    long long char_id_ = 0;
    double x0_ = 1200;
    double y0_ = 895;
    std::vector<Json> enemy_ids_;
    std::shared_ptr<SoakView> view_;
    double x_ = 1200;
    double y_ = 895;
    long long map_id_ = 100001;
};

}  // namespace vd::bench
