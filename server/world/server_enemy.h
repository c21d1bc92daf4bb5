#pragma once
// One enemy as the server simulates it: where it is, what it does, its health, and what the
// clients were last told about it.
#include "common/json_util.h"
#include "server/world/enemy_catalogue.h"

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace vd {

// A player as an enemy sees it.
struct PlayerView {
    long long char_id = 0;
    double x = 0;
    double y = 0;
    bool alive = true;
};

struct EnemyHit {
    long long char_id = 0;
    double damage = 0;
};

class ServerEnemy {
public:
    static constexpr int SIZE = 32;
    static constexpr double PROVOKED_SECONDS = 6.0;

    ServerEnemy(long long id, const EnemyKind& kind, long long map_id, double x, double feet_y, double min_x,
                double max_x);

    long long id() const { return id_; }
    const EnemyKind& kind() const { return *kind_; }
    double x() const { return x_; }
    double y() const { return y_; }
    double health() const { return health_; }
    const std::string& state() const { return state_; }
    bool alive() const { return health_ > 0; }
    // The player it chases wherever it is, for a while after being hit by it.
    std::optional<long long> provoker() const { return provoked_for_ > 0 ? provoker_ : std::nullopt; }

    // Advances the behaviour by dt seconds; returns the hits it lands on players.
    std::vector<EnemyHit> step(double dt, const std::vector<PlayerView>& players, std::mt19937& rng);
    // Takes damage from a player, who becomes its target for a while. Returns the health left.
    double take_damage(double amount, long long attacker);

    // The full record (spawn, map entry) and the partial one (updates).
    Json full_record() const;
    Json update_record() const;
    // Whether anything a client sees changed since mark_sent().
    bool changed_since_sent() const;
    void mark_sent();

private:
    const PlayerView* _pick_target(const std::vector<PlayerView>& players) const;
    void _move_towards(double target_x, double speed, double dt);
    bool _touches(const PlayerView& p) const;
    void _set_state(const std::string& state, double timer);

    long long id_;
    const EnemyKind* kind_;
    long long map_id_;
    double x_;
    double y_;
    double min_x_;
    double max_x_;
    double health_;
    std::string state_ = "idle";
    std::string direction_ = "left";
    double state_timer_ = 1.0;
    double patrol_target_ = 0;
    double attack_timer_ = 0;
    std::optional<long long> provoker_;
    double provoked_for_ = 0;

    double sent_x_ = 0;
    double sent_y_ = 0;
    std::string sent_state_;
    std::string sent_direction_;
    double sent_health_ = 0;
};

}  // namespace vd
