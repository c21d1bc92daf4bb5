#include "server/world/world.h"

#include "common/attack_geometry.h"
#include "common/print_line.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <tuple>

namespace vd {

namespace {

constexpr double PLAYER = MapGeometry::PLAYER_SIZE;
constexpr double FRAMES_PER_SECOND = 60.0;  // the client moves its player once per frame
constexpr double POSITION_SLACK = 48.0;     // pixels allowed beyond what the speed explains
constexpr double ATTACK_POSITION_TOLERANCE = 96.0;
constexpr double MIN_REPORT_INTERVAL = 0.02;  // seconds
constexpr double STALE_REPORT_SECONDS = 3.0;  // reports for the map left are dropped this long after a change

long long wall_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

Json rect_json(const AttackRect& r) { return Json{{"x", r.x}, {"y", r.y}, {"w", r.w}, {"h", r.h}}; }

std::optional<std::pair<double, double>> read_position(const Json& data) {
    const Json* pos = find_field(data, "position");
    if (!pos || !pos->is_array() || pos->size() != 2 || !(*pos)[0].is_number() || !(*pos)[1].is_number())
        return std::nullopt;
    const double x = (*pos)[0].get<double>();
    const double y = (*pos)[1].get<double>();
    if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    return std::make_pair(x, y);
}

std::optional<std::string> read_direction(const Json& data) {
    auto d = get_string(data, "direction");
    if (d && (*d == "left" || *d == "right")) return d;
    return std::nullopt;
}

double max_hp_of(const Json& stats) { return std::max(1.0, number_or(stats, "MAX_HP", number_or(stats, "HP", 100))); }

}  // namespace

World::World(const ServerOptions& options, const EnemyCatalogue& enemies, Inventory& inventory,
             SaveWriter& writer, std::mt19937& rng)
    : options_(options), catalogue_(enemies), inventory_(inventory), writer_(writer), rng_(rng),
      rules_(rng, options.return_delay) {}

void World::load_maps(const std::string& maps_dir, double now) {
    for (const auto& [map_id, rules] : catalogue_.maps()) {
        const std::string path = (std::filesystem::path(maps_dir) / rules.file).string();
        std::optional<MapGeometry> geometry;
        try {
            geometry = MapGeometry::load(path);
        } catch (const std::exception& e) {
            print_line("[Server] Map " + std::to_string(map_id) + " not loaded (" + e.what() + "); using flat ground");
            geometry = MapGeometry::flat();
        }
        auto instance = std::make_unique<MapInstance>(map_id, std::move(*geometry));
        instance->plan_spawns(rules, catalogue_, rng_);
        instance->respawn_due(now, next_enemy_id_);
        print_line("[Server] Map " + std::to_string(map_id) + ": " + std::to_string(instance->enemies().size()) +
                   " enemies, " + std::to_string(instance->geometry().surfaces().size()) + " surfaces");
        maps_[map_id] = std::move(instance);
    }
    if (maps_.empty()) {
        auto instance = std::make_unique<MapInstance>(DEFAULT_MAP_ID, MapGeometry::flat());
        maps_[DEFAULT_MAP_ID] = std::move(instance);
    }
}

MapInstance* World::map(long long map_id) {
    auto it = maps_.find(map_id);
    return it == maps_.end() ? nullptr : it->second.get();
}

std::pair<double, double> World::start_position(long long map_id) const {
    auto it = maps_.find(map_id);
    if (it != maps_.end()) {
        const MapGeometry& g = it->second->geometry();
        // A spawn point marked above the ground starts the player standing on the ground under it.
        if (auto spawn = g.player_spawn()) return {spawn->first, g.player_landing_y(spawn->first, spawn->second).value_or(spawn->second)};
    }
    return {1200.0, 895.0};
}

OnlinePlayer* World::player(long long char_id) {
    auto it = players_.find(char_id);
    return it == players_.end() ? nullptr : &it->second;
}

OnlinePlayer* World::player_named(std::string_view name) {
    const auto same = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    for (auto& [id, p] : players_)
        if (std::ranges::equal(p.row.name, name, same)) return &p;
    return nullptr;
}

void World::_send(OnlinePlayer& p, const Json& message) {
    if (p.session) p.session->send_json(message);
}

void World::_broadcast(MapInstance& m, const SharedLine& line, std::optional<long long> except) {
    for (long long id : m.players()) {
        if (except && *except == id) continue;
        if (OnlinePlayer* other = player(id); other && other->session) other->session->send(line);
    }
}

template <class Ids>
void World::_send_to(const Ids& ids, const SharedLine& line) {
    for (long long id : ids)
        if (OnlinePlayer* other = player(id); other && other->session) other->session->send(line);
}

SharedLine World::_spawn_line(const OnlinePlayer& p) {
    return make_line(Json{{"action", "player_spawn"}, {"player", p.remote_record()}});
}

SharedLine World::_despawn_line(long long char_id) {
    return make_line(Json{{"action", "player_despawn"}, {"char_id", char_id}});
}

void World::_show_swing(MapInstance& m, const OnlinePlayer& p, const std::string& direction) {
    // Only those who see the player and asked for others' swings; the line is made for the first of them.
    SharedLine line;
    for (long long id : m.interest().seen_by(p.char_id())) {
        OnlinePlayer* other = player(id);
        if (!other || !other->session || !PlayLoopRules::opted_in(*other, "swings")) continue;
        if (!line)
            line = make_line(Json{{"action", "player_swing"}, {"data", {{"id", p.char_id()}, {"direction", direction}}}});
        other->session->send(line);
    }
}

void World::move_player(OnlinePlayer& p, double x, double y) {
    p.row.x = x;
    p.row.y = y;
    p.dirty = true;
    MapInstance* m = map(p.map_id());
    if (!m) return;
    const InterestGrid::Change change = m->interest().place(p.char_id(), x, y);
    if (!change.hidden_from.empty()) _send_to(change.hidden_from, _despawn_line(p.char_id()));
    if (!change.shown_to.empty()) _send_to(change.shown_to, _spawn_line(p));
    if (p.session) {
        for (long long id : change.hidden) p.session->send(_despawn_line(id));
        for (long long id : change.shown)
            if (const OnlinePlayer* other = player(id)) p.session->send(_spawn_line(*other));
    }

    const auto& watchers = m->interest().seen_by(p.char_id());
    if (watchers.size() == change.shown_to.size()) return;  // each of them has just had the whole record
    // Only what a client reads from an update: the id and position, and the name for a client that
    // has not seen this player yet. Every player around parses each of these lines.
    Json rec = Json::object();
    rec["id"] = p.char_id();
    rec["name"] = p.row.name;
    rec["x"] = x;
    rec["y"] = y;
    const SharedLine line = make_line(Json{{"action", "player_update"}, {"player", std::move(rec)}});
    for (long long id : watchers) {
        if (std::find(change.shown_to.begin(), change.shown_to.end(), id) != change.shown_to.end()) continue;
        if (OnlinePlayer* other = player(id); other && other->session) other->session->send(line);
    }
}

bool World::may_enter(long long char_id, double now) { return carried_[char_id].entries.allow(now); }

Json World::enter(const SessionPtr& session, CharacterRow row, const SaveWriter::Queued& queued, double now) {
    queued.overlay(row);
    // The state in play is newer than any saved row: leave first, then enter with it.
    if (players_.count(row.id))
        if (std::optional<CharacterRow> live = leave(row.id)) row = std::move(*live);
    // Its bag as the last change left it: in the writer's queue, or else in the database.
    inventory_.load(row.id, queued.bag);
    writer_.hold(row.id);
    if (!has_map(row.map_id)) {
        row.map_id = maps_.begin()->first;
        std::tie(row.x, row.y) = start_position(row.map_id);
    }
    std::optional<MapPlace> away;
    if (const long long base = has_map(DEFAULT_MAP_ID) ? DEFAULT_MAP_ID : maps_.begin()->first; row.map_id != base) {
        away = MapPlace{row.map_id, row.x, row.y};
        row.map_id = base;
        std::tie(row.x, row.y) = start_position(base);
    }
    MapInstance& m = *map(row.map_id);

    OnlinePlayer& p = players_[row.id];
    p.row = std::move(row);
    p.session = session;
    p.dirty = false;
    p.away = away;
    p.last_report_time = now;
    p.last_combat_time = now;  // regeneration starts after five quiet seconds in the world
    _carry_in(p);
    // Fallen in an earlier run of the server: up again where it was saved.
    if (!p.alive() && p.revive_at <= 0) p.row.stats["HP"] = max_hp_of(p.row.stats);
    refresh_equipment(p);
    m.players().insert(p.char_id());

    // Those around see it appear; what it sees itself comes with the "map_snapshot" it asks for.
    const InterestGrid::Change change = m.interest().place(p.char_id(), p.row.x, p.row.y);
    if (!change.shown_to.empty()) _send_to(change.shown_to, _spawn_line(p));
    m.enemy_updates().arrive(p.char_id(), p.row.x, p.row.y);
    print_line("[Server] " + p.row.name + " entered map " + std::to_string(p.map_id()));

    Json player_data = p.row.to_record();
    player_data["spawned"] = true;
    return Json{{"action", "enter_game_ok"},
                {"player_data", std::move(player_data)},
                {"enemies", m.enemies_json()},
                {"features", FeatureOptIn::offered_json()}};
}

std::optional<CharacterRow> World::leave(long long char_id) {
    auto it = players_.find(char_id);
    if (it == players_.end()) return std::nullopt;
    OnlinePlayer& p = it->second;
    // Gone before it settled where it plays: the place it was saved at stands.
    if (p.away) std::tie(p.row.map_id, p.row.x, p.row.y) = std::tuple(p.away->map_id, p.away->x, p.away->y);
    _carry_out(p);
    // Queued: the writer keeps trying until the database takes it, and a new entry before then
    // starts from the queued state.
    writer_.save_characters({p.row}, char_id);
    p.dirty = false;
    if (MapInstance* m = map(p.map_id())) {
        m->players().erase(char_id);
        const std::vector<long long> watchers = m->interest().remove(char_id);
        m->enemy_updates().leave(char_id);
        if (!watchers.empty()) _send_to(watchers, _despawn_line(char_id));
    }
    inventory_.unload(char_id);
    print_line("[Server] " + p.row.name + " left the world");
    CharacterRow row = std::move(p.row);
    players_.erase(it);
    return row;
}

void World::save_all(double now) {
    std::vector<CharacterRow> rows;
    for (auto& [id, p] : players_) {
        if (!p.dirty) continue;
        rows.push_back(p.row);
        p.dirty = false;
    }
    // The writer keeps trying until the transaction commits, so the characters count as saved here.
    writer_.save_characters(std::move(rows));
    std::erase_if(carried_, [&](const auto& entry) {
        return !players_.count(entry.first) && entry.second.forgettable(now);
    });
}

void World::_carry_out(const OnlinePlayer& p) {
    CharacterCarry& carry = carried_[p.char_id()];
    carry.chat_limit = p.chat_limit;
    carry.revive_at = p.alive() ? 0 : p.revive_at;
    carry.returns_at_spawn = p.returns_at_spawn;
}

void World::_carry_in(OnlinePlayer& p) {
    CharacterCarry& carry = carried_[p.char_id()];
    p.chat_limit = carry.chat_limit;
    if (!p.alive() && carry.revive_at > 0) {
        p.revive_at = carry.revive_at;
        p.returns_at_spawn = carry.returns_at_spawn;
    }
    carry.revive_at = 0;
}

std::optional<std::string> World::update_state(OnlinePlayer& p, const Json& data, double now) {
    auto pos = read_position(data);
    if (!pos) return "Invalid position";
    // A report before any request for the map state: the client plays where "enter_game_ok" put it.
    if (p.away) {
        p.away.reset();
        p.dirty = true;
    }
    if (auto map_id = find_field(data, "map_id"); map_id && !map_id->is_null()) {
        auto id = get_integer(data, "map_id");
        // Sent before the client heard of its change of map: out of date, not wrong.
        if (id && *id == p.left_map && now - p.travelled_at < STALE_REPORT_SECONDS) return std::nullopt;
        if (!id || *id != p.map_id()) return "Position reported for another map";
    }
    // The client reports at most ten times a second; a flood is not passed on to the map.
    if (now - p.last_report_received < MIN_REPORT_INTERVAL) return std::nullopt;
    if (rules_.ignores_report(p, now)) return std::nullopt;
    p.last_report_received = now;
    MapInstance& m = *map(p.map_id());
    const MapGeometry& g = m.geometry();
    // Inside the map: one box beyond either side, above the top, and down to the fall-out line.
    double x = std::clamp(pos->first, -PLAYER, g.pixel_width());
    double y = std::clamp(pos->second, -g.pixel_height(), g.pixel_height() + MapGeometry::FALL_OUT_MARGIN + 2 * MapGeometry::MAX_FALL_SPEED);
    // No faster than the character's speed allows (a player put back after falling out is let through).
    const bool put_back = p.row.y > g.pixel_height();
    if (!put_back) {
        const double elapsed = std::clamp(now - p.last_report_time, 0.05, 1.0);
        const double run = std::max(1.0, number_or(p.row.stats, "SPD", 1.0)) * FRAMES_PER_SECOND * elapsed * 1.5;
        const double fall = std::max({MapGeometry::MAX_FALL_SPEED, number_or(p.row.stats, "JMP", 8.0), 1.0}) *
                            FRAMES_PER_SECOND * elapsed * 1.5;
        x = std::clamp(x, p.row.x - run - POSITION_SLACK, p.row.x + run + POSITION_SLACK);
        y = std::clamp(y, p.row.y - fall - POSITION_SLACK, p.row.y + fall + POSITION_SLACK);
    }
    if (auto dir = read_direction(data)) p.row.direction = *dir;
    p.last_report_time = now;
    move_player(p, x, y);
    return std::nullopt;
}

Json World::map_snapshot(const OnlinePlayer& p) {
    // The player itself and everyone in its area of interest.
    Json players = Json::array({p.remote_record()});
    if (MapInstance* m = map(p.map_id()))
        for (long long id : m->interest().sees(p.char_id()))
            if (const OnlinePlayer* other = player(id)) players.push_back(other->remote_record());
    return Json{{"action", "map_snapshot"}, {"players", std::move(players)}};
}

void World::refresh_equipment(OnlinePlayer& p) { p.equipment = inventory_.equipment_stats(p.char_id()); }

Json World::_hitbox_report(const OnlinePlayer& p, double client_x, double client_y, const std::string& client_dir,
                           double px, double py, const std::string& dir, double range, const ServerEnemy& enemy) const {
    (void)p;
    Json r = Json::object();
    r["attack_rect"] = rect_json(attack_hitbox(px, py, dir, range));
    r["enemy_rect"] = rect_json(enemy_box(enemy.x(), enemy.y(), ServerEnemy::SIZE, ServerEnemy::SIZE));
    r["player_pos"] = Json{{"x", px}, {"y", py}};
    r["client_pos"] = Json{{"x", client_x}, {"y", client_y}};
    r["player_dir"] = dir;
    r["client_dir"] = client_dir;
    r["timestamp"] = wall_ms();
    return r;
}

std::optional<std::string> World::attack(OnlinePlayer& p, const Json& data, double now) {
    if (auto refusal = rules_.attack_refusal(p)) return refusal;
    const Json* target = find_field(data, "target_id");
    if (!target || !target->is_number_integer()) return "Target not found";
    const double speed = std::max(0.1, number_or(p.row.stats, "ATT_SPD", 1.0));
    if (now - p.last_attack_time < options_.attack_cooldown / speed) return "Attacking too fast";

    MapInstance& m = *map(p.map_id());
    ServerEnemy* enemy = m.find_enemy(target->get<long long>());
    if (!enemy || !enemy->alive()) return "Target not found";

    // The client's position counts when it is close to where the server holds the player.
    const auto reported = read_position(data);
    const std::string client_dir = read_direction(data).value_or(p.row.direction);
    double px = p.row.x;
    double py = p.row.y;
    if (reported && std::fabs(reported->first - px) <= ATTACK_POSITION_TOLERANCE &&
        std::fabs(reported->second - py) <= ATTACK_POSITION_TOLERANCE) {
        px = reported->first;
        py = reported->second;
    }
    const std::string dir = client_dir;
    const double range = p.equipment.weapon.attack_range;
    const AttackRect hitbox = attack_hitbox(px, py, dir, range);
    const bool hit = hitbox.w > 0 && hitbox.h > 0 && rects_overlap(hitbox, enemy_box(enemy->x(), enemy->y()));
    if (options_.debug_hitbox) {
        const double cx = reported ? reported->first : p.row.x;
        const double cy = reported ? reported->second : p.row.y;
        _send(p, Json{{"action", "server_debug_hitbox"},
                      {"data", _hitbox_report(p, cx, cy, client_dir, px, py, dir, range, *enemy)}});
    }
    if (!hit) return "Target out of reach";

    p.last_attack_time = now;
    rules_.on_attack(p, now);
    _show_swing(m, p, dir);
    // Attack and strength as the status window shows them (worn items included), plus the weapon's damage.
    const double base = p.stat("ATT") + p.stat("STR") / 5.0 + p.equipment.weapon.damage;
    std::uniform_real_distribution<double> roll(0.85, 1.15);
    const double damage = std::max(1.0, std::round(base * roll(rng_)));
    enemy->take_damage(damage, p.char_id());
    _send(p, Json{{"action", "attack_ok"}, {"data", {{"enemy_id", *target}, {"damage", damage}}}});
    if (!enemy->alive()) _kill_enemy(m, *enemy, p, now);
    return std::nullopt;
}

void World::_kill_enemy(MapInstance& m, ServerEnemy& enemy, OnlinePlayer& killer, double now) {
    const long long id = enemy.id();
    const EnemyKind& kind = enemy.kind();
    _broadcast(m, make_line(Json{{"action", "enemy_death"}, {"data", {{"id", id}}}}));
    m.remove_enemy(id, now, options_.respawn_delay);

    std::uniform_real_distribution<double> chance(0.0, 1.0);
    bool told_full = false;
    for (const LootEntry& loot : kind.loot) {
        if (chance(rng_) >= loot.chance) continue;
        std::uniform_int_distribution<int> amount(loot.min, loot.max);
        if (!inventory_.knows(loot.item_id)) {
            print_line("[Server] Loot of " + kind.name + " names an item the catalogue lacks; skipped");
            continue;
        }
        // A full bag refuses what needs a new slot; what still stacks goes on, and the player is told once.
        if (auto item = inventory_.add_item(killer.char_id(), loot.item_id, amount(rng_))) {
            _send(killer, Json{{"action", "item_dropped_from_enemy"}, {"data", {{"item", *item}, {"enemy_name", kind.name}}}});
        } else if (!told_full) {
            _send(killer, Json{{"action", "inventory_full"}, {"data", {{"message", "Inventory is full!"}}}});
            told_full = true;
        }
    }
    rules_.on_kill(killer, kind);
}

void World::_send_character_update(OnlinePlayer& p) {
    _send(p, PlayLoopRules::character_update(p));
}

void World::_player_hit(OnlinePlayer& p, const ServerEnemy& enemy, double damage, double now) {
    const double def = p.stat("DEF");  // worn armour included
    const double taken = std::max(1.0, std::round(damage - def / 2.0));
    const double hp = std::max(0.0, number_or(p.row.stats, "HP", 0) - taken);
    p.row.stats["HP"] = hp;
    p.dirty = true;
    _send(p, Json{{"action", "player_damaged"}, {"data", {{"damage", taken}, {"enemy_name", enemy.kind().name}}}});
    _send_character_update(p);
    rules_.on_hit(p, now);
}

void World::tick(double dt, double now) {
    enemy_update_timer_ += dt;
    const bool send_updates = enemy_update_timer_ >= ENEMY_UPDATE_INTERVAL;
    if (send_updates) enemy_update_timer_ = 0;

    for (auto& [map_id, mp] : maps_) {
        MapInstance& m = *mp;
        std::vector<PlayerView> views;
        views.reserve(m.players().size());
        for (long long id : m.players()) {
            OnlinePlayer* p = player(id);
            if (!p) continue;
            // Back at the spawn: those around the spawn see it arrive, those where it fell see it go.
            if (rules_.step(*p, now, start_position(map_id))) move_player(*p, p->row.x, p->row.y);
            views.push_back({id, p->row.x, p->row.y, p->alive()});
        }
        nearby_.reset(std::move(views));
        for (auto& [id, enemy] : m.enemies()) {
            for (const EnemyHit& hit : enemy.step(dt, nearby_.around(enemy), rng_)) {
                if (OnlinePlayer* p = player(hit.char_id); p && p->alive()) _player_hit(*p, enemy, hit.damage, now);
            }
        }
        for (ServerEnemy* fresh : m.respawn_due(now, next_enemy_id_)) {
            _broadcast(m, make_line(Json{{"action", "enemy_spawn"}, {"data", fresh->full_record()}}));
        }
        if (!send_updates) continue;
        // Each player hears of the enemies around it only.
        m.enemy_updates().collect(m.enemies());
        for (long long id : m.players()) {
            OnlinePlayer* p = player(id);
            if (!p || !p->session) continue;
            if (SharedLine line = m.enemy_updates().line_for(id, p->row.x, p->row.y)) p->session->send(line);
        }
    }
}

}  // namespace vd
