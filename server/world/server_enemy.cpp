/*
 * Simulates one enemy per step: it picks a living target and chases or attacks it, or else idles
 * and patrols within [min_x, max_x]. Damage makes the attacker its target for PROVOKED_SECONDS at
 * any distance. changed_since_sent() compares against what mark_sent() stored; the constructor
 * calls mark_sent(), so a new enemy starts unchanged.
 */
#include "server/world/server_enemy.h"

#include "server/world/map_geometry.h"

#include <algorithm>
#include <cmath>

namespace vd {

namespace {
constexpr double PLAYER = MapGeometry::PLAYER_SIZE;
constexpr double VERTICAL_SIGHT = 160;  // how far above or below an enemy still notices a player
}  // namespace

ServerEnemy::ServerEnemy(long long id, const EnemyKind& kind, long long map_id, double x, double feet_y, double min_x,
                         double max_x)
    : id_(id), kind_(&kind), map_id_(map_id), x_(std::clamp(x, min_x, std::max(min_x, max_x))), y_(feet_y - SIZE),
      min_x_(min_x), max_x_(std::max(min_x, max_x)), health_(kind.health), patrol_target_(x_) {
    mark_sent();
}

bool ServerEnemy::_touches(const PlayerView& p) const {
    // Strict overlap of the two boxes: edges that only meet do not touch.
    return p.x < x_ + SIZE && x_ < p.x + PLAYER && p.y < y_ + SIZE && y_ < p.y + PLAYER;
}

const PlayerView* ServerEnemy::_pick_target(const std::vector<PlayerView>& players) const {
    const double cx = x_ + SIZE / 2.0;
    const PlayerView* best = nullptr;
    double best_dist = 0;
    for (const PlayerView& p : players) {
        if (!p.alive) continue;
        const double dist = std::fabs(p.x + PLAYER / 2 - cx);
        // The provoker is returned as soon as the loop reaches it alive, at any distance or
        // height. Other players must be within VERTICAL_SIGHT vertically and aggro_range
        // horizontally, and the nearest of them wins.
        const bool provoked = provoker_ && *provoker_ == p.char_id && provoked_for_ > 0;
        const bool level = p.y < y_ + SIZE + VERTICAL_SIGHT && y_ < p.y + PLAYER + VERTICAL_SIGHT;
        if (!provoked && (!level || dist > kind_->aggro_range)) continue;
        if (provoked) return &p;
        if (!best || dist < best_dist) {
            best = &p;
            best_dist = dist;
        }
    }
    return best;
}

void ServerEnemy::_move_towards(double target_x, double speed, double dt) {
    const double goal = std::clamp(target_x, min_x_, max_x_);
    const double step = speed * dt;
    // Snaps onto the goal when a step would overshoot it, so the enemy never jitters around it.
    if (std::fabs(goal - x_) <= step) {
        x_ = goal;
    } else {
        x_ += goal > x_ ? step : -step;
    }
    // Facing changes only while more than 0.01 from the goal, so on arrival the last facing is
    // kept.
    if (goal > x_ + 0.01) direction_ = "right";
    if (goal < x_ - 0.01) direction_ = "left";
}

void ServerEnemy::_set_state(const std::string& state, double timer) {
    state_ = state;
    state_timer_ = timer;
}

std::vector<EnemyHit> ServerEnemy::step(double dt, const std::vector<PlayerView>& players, std::mt19937& rng) {
    std::vector<EnemyHit> hits;
    if (!alive()) return hits;
    attack_timer_ = std::max(0.0, attack_timer_ - dt);
    provoked_for_ = std::max(0.0, provoked_for_ - dt);
    // When the countdown reaches zero, the provoker is forgotten.
    if (provoked_for_ <= 0) provoker_.reset();

    if (const PlayerView* target = _pick_target(players)) {
        const double target_centre = target->x + PLAYER / 2;
        if (_touches(*target)) {
            state_ = "attack";
            direction_ = target_centre >= x_ + SIZE / 2.0 ? "right" : "left";
            // One hit, then none until attack_cooldown seconds of steps have passed, even while
            // touching.
            if (attack_timer_ <= 0) {
                hits.push_back({target->char_id, kind_->damage});
                attack_timer_ = kind_->attack_cooldown;
            }
        } else {
            state_ = "chase";
            _move_towards(target_centre - SIZE / 2.0, kind_->speed, dt);
        }
        return hits;
    }

    // Losing a target gives a 1-second idle before patrolling resumes.
    if (state_ == "chase" || state_ == "attack") _set_state("idle", 1.0);
    state_timer_ -= dt;
    if (state_ == "idle" && state_timer_ <= 0 && kind_->speed <= 0) {
        state_timer_ = 3600;  // a kind that cannot move stands guard
    } else if (state_ == "idle" && state_timer_ <= 0) {
        std::uniform_real_distribution<double> where(min_x_, max_x_);
        patrol_target_ = where(rng);
        _set_state("patrol", 8.0);
    } else if (state_ == "patrol") {
        _move_towards(patrol_target_, kind_->speed * 0.5, dt);
        // Patrol ends on arriving within 1 unit, after its 8 seconds, or at a range edge; a rest
        // of 1.5 to 3.5 seconds follows.
        if (std::fabs(x_ - patrol_target_) < 1.0 || state_timer_ <= 0 || x_ == min_x_ || x_ == max_x_) {
            std::uniform_real_distribution<double> rest(1.5, 3.5);
            _set_state("idle", rest(rng));
        }
    }
    return hits;
}

double ServerEnemy::take_damage(double amount, long long attacker) {
    // Health stops at 0, and every hit, even one for 0, makes the attacker the provoker and
    // restarts its timer.
    health_ = std::max(0.0, health_ - amount);
    provoker_ = attacker;
    provoked_for_ = PROVOKED_SECONDS;
    return health_;
}

Json ServerEnemy::full_record() const {
    Json r = Json::object();
    r["id"] = id_;
    r["name"] = kind_->name;
    r["kind"] = kind_->kind;
    r["x"] = x_;
    r["y"] = y_;
    r["map_id"] = map_id_;
    r["state"] = state_;
    r["direction"] = direction_;
    r["health"] = health_;
    r["max_health"] = kind_->health;
    r["actions"] = kind_->actions;
    r["is_boss"] = kind_->is_boss;
    r["sprite_scale"] = kind_->sprite_scale;
    return r;
}

Json ServerEnemy::update_record() const {
    Json r = Json::object();
    r["id"] = id_;
    r["x"] = x_;
    r["y"] = y_;
    r["state"] = state_;
    r["direction"] = direction_;
    r["health"] = health_;
    r["max_health"] = kind_->health;
    return r;
}

bool ServerEnemy::changed_since_sent() const {
    // Moves under half a unit count as unchanged, so slight drift sends no update; state,
    // direction and health compare exactly.
    return std::fabs(x_ - sent_x_) >= 0.5 || std::fabs(y_ - sent_y_) >= 0.5 || state_ != sent_state_ ||
           direction_ != sent_direction_ || health_ != sent_health_;
}

void ServerEnemy::mark_sent() {
    sent_x_ = x_;
    sent_y_ = y_;
    sent_state_ = state_;
    sent_direction_ = direction_;
    sent_health_ = health_;
}

}  // namespace vd
