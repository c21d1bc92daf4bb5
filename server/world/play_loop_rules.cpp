/*
 * Applies a character's life rules on combat events and once per tick, editing the row's stats
 * JSON and marking the row dirty for saving. Messages go only to sessions opted in to "vitals",
 * "rewards" or "death". on_hit starts a fall and fixes, through returns_at_spawn, whether it ends
 * at the spawn or in place. step ends the fall when revive_at passes, or else regenerates; on_kill
 * grants gold and XP.
 */
#include "server/world/play_loop_rules.h"

#include "server/world/level_table.h"

#include <algorithm>
#include <cmath>

namespace vd {

namespace {

// Whole values stay integers in the stats and messages ("100", not "100.0").
Json whole(double v) {
    // Below 9e15 every integer is exact as a double and the cast cannot overflow; 100.0 becomes
    // 100, while 100.5 stays a double.
    if (std::isfinite(v) && std::fabs(v) < 9.0e15 && v == std::floor(v)) return static_cast<long long>(v);
    return v;
}

}  // namespace

bool PlayLoopRules::opted_in(const OnlinePlayer& p, std::string_view feature) {
    // A player without a session is opted in to nothing.
    return p.session && p.session->features.has(feature);
}

void PlayLoopRules::send_if(OnlinePlayer& p, std::string_view feature, const Json& message) {
    if (opted_in(p, feature)) p.session->send_json(message);
}

double PlayLoopRules::max_hp(const Json& stats) {
    // MAX_HP falls back to HP, then to 100, and is never below 1; e.g. stats {"HP": 40} give 40.
    return std::max(1.0, number_or(stats, "MAX_HP", number_or(stats, "HP", 100)));
}

Json PlayLoopRules::vitals_message(const OnlinePlayer& p) {
    const Json& stats = p.row.stats;
    Json data = Json::object();
    data["hp"] = whole(std::max(0.0, number_or(stats, "HP", 0)));
    data["max_hp"] = whole(max_hp(stats));
    if (auto mp = get_number(stats, "MP")) {
        data["mp"] = whole(std::max(0.0, *mp));
        // max_mp is never below the current MP, so a missing MAX_MP reports mp as its own maximum.
        data["max_mp"] = whole(std::max(*mp, number_or(stats, "MAX_MP", *mp)));
    }
    return Json{{"action", "player_vitals"}, {"data", std::move(data)}};
}

Json PlayLoopRules::character_update(const OnlinePlayer& p) {
    Json stats = p.row.stats;
    if (opted_in(p, "rewards")) {
        stats["XP"] = p.row.xp;
        stats["XP_NEXT"] = LevelTable::xp_to_next(LevelTable::level_of(p.row));
    }
    return Json{{"action", "character_update"}, {"character", {{"id", p.char_id()}, {"stats", std::move(stats)}}}};
}

void PlayLoopRules::on_opt_in(OnlinePlayer& p) {
    send_vitals(p);
    if (opted_in(p, "rewards")) p.session->send_json(character_update(p));
}

void PlayLoopRules::on_hit(OnlinePlayer& p, double now) {
    p.last_combat_time = now;
    // A positive revive_at means the fall is already timed, so further hits on a fallen player do
    // not push back its revival.
    if (!p.alive() && p.revive_at <= 0) {
        // The kind of fall is fixed now: what the connection sends later does not change it.
        p.returns_at_spawn = opted_in(p, "death");
        p.revive_at = now + (p.returns_at_spawn ? return_seconds_ : REVIVE_IN_PLACE_SECONDS);
    }
    send_vitals(p);
}

std::optional<std::string> PlayLoopRules::attack_refusal(const OnlinePlayer& p) const {
    if (!p.alive() && p.returns_at_spawn) return "You have fallen";
    return std::nullopt;
}

bool PlayLoopRules::ignores_report(const OnlinePlayer& p, double now) const {
    return (!p.alive() && p.returns_at_spawn) || now - p.returned_at < REPORT_GRACE;
}

void PlayLoopRules::on_kill(OnlinePlayer& killer, const EnemyKind& kind) {
    std::uniform_int_distribution<long long> roll(kind.gold_min, kind.gold_max);
    // Only a kind with a positive gold_max rolls, inclusive of both bounds.
    const long long gold = kind.gold_max > 0 ? roll(rng_) : 0;
    if (kind.xp <= 0 && gold <= 0) return;
    CharacterRow& row = killer.row;
    // Stored gold below 0 counts as 0 before the drop is added.
    row.stats["gold"] = std::max(0LL, integer_or(row.stats, "gold", 0)) + gold;
    const int levels = LevelTable::add_xp(row, kind.xp);
    killer.dirty = true;
    // Gold and XP are kept and saved even without the opt-in; only the messages depend on it.
    if (!opted_in(killer, "rewards")) return;
    Json data = Json::object();
    data["xp"] = kind.xp;
    data["gold"] = gold;
    data["enemy_name"] = kind.name;
    data["level"] = LevelTable::level_of(row);
    data["level_up"] = levels > 0;
    killer.session->send_json(Json{{"action", "reward"}, {"data", std::move(data)}});
    killer.session->send_json(character_update(killer));
    if (levels > 0) send_vitals(killer);
}

double PlayLoopRules::heal(OnlinePlayer& p, double amount) {
    const double hp = std::max(0.0, number_or(p.row.stats, "HP", 0));
    // Clamped to the missing hit points: HP 95 of 100 healed by 20 gains 5, and a negative amount
    // or full health gains 0.
    const double healed = std::clamp(amount, 0.0, std::max(0.0, max_hp(p.row.stats) - hp));
    if (healed <= 0) return 0;
    p.row.stats["HP"] = whole(hp + healed);
    p.dirty = true;
    return healed;
}

bool PlayLoopRules::step(OnlinePlayer& p, double now, std::pair<double, double> spawn) {
    // Not down, or still waiting to revive: only regeneration runs.
    if (p.revive_at <= 0 || now < p.revive_at) {
        _regenerate(p, now);
        return false;
    }
    p.revive_at = 0;
    // Both kinds of revival restore full hit points.
    p.row.stats["HP"] = whole(max_hp(p.row.stats));
    p.dirty = true;
    if (!p.returns_at_spawn) {
        // Back on its feet where it fell: the base protocol's stat update tells the client.
        if (p.session) p.session->send_json(character_update(p));
        return false;
    }
    p.returns_at_spawn = false;
    p.row.x = spawn.first;
    p.row.y = spawn.second;
    // These times make ignores_report drop, for REPORT_GRACE seconds, the reports sent before the
    // return.
    p.last_report_time = now;
    p.returned_at = now;
    if (!opted_in(p, "death")) {
        // Fell under the "death" rules and came back without them: the base stat update only.
        if (p.session) p.session->send_json(character_update(p));
        return true;
    }
    Json data = Json::object();
    data["x"] = whole(spawn.first);
    data["y"] = whole(spawn.second);
    data["map_id"] = p.map_id();
    data["hp"] = p.row.stats["HP"];
    data["max_hp"] = whole(max_hp(p.row.stats));
    p.session->send_json(Json{{"action", "player_respawn"}, {"data", std::move(data)}});
    send_vitals(p);
    return true;
}

void PlayLoopRules::_regenerate(OnlinePlayer& p, double now) {
    if (!p.alive()) return;
    // Regeneration waits REGEN_DELAY after the last combat and then runs every REGEN_INTERVAL;
    // combat at t=10 gives heals at 15, 16, 17 and so on.
    const double quiet_from = p.last_combat_time + REGEN_DELAY;
    if (now < quiet_from) return;
    p.next_regen_time = std::max(p.next_regen_time, quiet_from);
    if (now < p.next_regen_time) return;
    p.next_regen_time = now + REGEN_INTERVAL;
    // REGEN_SHARE of max HP, rounded, at least 1: max 100 heals 2, and max 20 heals 1 (0.4 rounds
    // to 0, then is raised to 1).
    const double amount = std::max(1.0, std::round(max_hp(p.row.stats) * REGEN_SHARE));
    if (heal(p, amount) > 0) send_vitals(p);
}

}  // namespace vd
