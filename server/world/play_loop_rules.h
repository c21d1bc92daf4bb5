#pragma once
// The loop of play around a character's life: hit points reported whenever they change, death and
// the return to the map's spawn, experience and gold from kills, and regeneration out of combat.
// The messages of these additions go only to connections that opted in to them; a connection that
// did not keeps the base rules (a fallen character gets its hit points back where it lies).
#include "common/json_util.h"
#include "server/world/enemy_catalogue.h"
#include "server/world/online_player.h"

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>

namespace vd {

class PlayLoopRules {
public:
    static constexpr double REVIVE_IN_PLACE_SECONDS = 10.0;  // without the "death" addition
    static constexpr double REPORT_GRACE = 1.0;     // position reports ignored after a return
    static constexpr double REGEN_DELAY = 5.0;      // seconds out of combat before regaining
    static constexpr double REGEN_INTERVAL = 1.0;
    static constexpr double REGEN_SHARE = 0.02;     // of the maximum hit points per interval

    // `return_seconds`: from a fall to the return at the spawn.
    PlayLoopRules(std::mt19937& rng, double return_seconds) : rng_(rng), return_seconds_(return_seconds) {}

    static bool opted_in(const OnlinePlayer& p, std::string_view feature);
    static double max_hp(const Json& stats);
    // {"action": "player_vitals", "data": {"hp", "max_hp", "mp", "max_mp"}}
    static Json vitals_message(const OnlinePlayer& p);
    // "character_update" with the stats; a connection that takes rewards also gets "XP" and "XP_NEXT".
    static Json character_update(const OnlinePlayer& p);

    // The connection has just opted in: its current vitals and progress.
    void on_opt_in(OnlinePlayer& p);
    // The player's hit points were lowered by a hit.
    void on_hit(OnlinePlayer& p, double now);
    // An attack of the player was granted.
    void on_attack(OnlinePlayer& p, double now) { p.last_combat_time = now; }
    // Why the player may not attack now, if it may not.
    std::optional<std::string> attack_refusal(const OnlinePlayer& p) const;
    // Position reports of a fallen player, and those that were on their way during its return, are dropped.
    bool ignores_report(const OnlinePlayer& p, double now) const;
    // Experience and gold for killing an enemy of that kind.
    void on_kill(OnlinePlayer& killer, const EnemyKind& kind);
    // Raises the hit points by `amount` up to the maximum; the hit points gained.
    double heal(OnlinePlayer& p, double amount);
    // Once per tick for each player: the return after death and regeneration. True when the
    // player was put back at `spawn` (the caller tells the other players).
    bool step(OnlinePlayer& p, double now, std::pair<double, double> spawn);

    static void send_if(OnlinePlayer& p, std::string_view feature, const Json& message);
    static void send_vitals(OnlinePlayer& p) { send_if(p, "vitals", vitals_message(p)); }

private:
    void _regenerate(OnlinePlayer& p, double now);

    std::mt19937& rng_;
    double return_seconds_;
};

}  // namespace vd
