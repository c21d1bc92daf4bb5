#pragma once
// The running world: its maps with their enemies, the characters in play, the fixed tick, combat,
// loot and the messages that tell the clients what happens. Runs on the event-loop thread.
#include "common/json_util.h"
#include "server/core/server_options.h"
#include "server/db/character_store.h"
#include "server/db/save_writer.h"
#include "server/world/character_carry.h"
#include "server/world/enemy_catalogue.h"
#include "server/world/inventory.h"
#include "server/world/map_instance.h"
#include "server/world/nearby_players.h"
#include "server/world/online_player.h"
#include "server/world/play_loop_rules.h"

#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vd {

class World {
public:
    static constexpr double ENEMY_UPDATE_INTERVAL = 0.1;  // at most 10 "enemy_update" per second per map
    static constexpr double REVIVE_SECONDS = PlayLoopRules::REVIVE_IN_PLACE_SECONDS;
    static constexpr long long DEFAULT_MAP_ID = 100001;

    World(const ServerOptions& options, const EnemyCatalogue& enemies, Inventory& inventory,
          SaveWriter& writer, std::mt19937& rng);

    // Builds every map of the catalogue from its TMX file in `maps_dir` (a flat stand-in when the
    // file cannot be read) and spawns their enemies.
    void load_maps(const std::string& maps_dir, double now);
    bool has_map(long long map_id) const { return maps_.count(map_id) != 0; }
    MapInstance* map(long long map_id);
    // Where a new character starts on a map.
    std::pair<double, double> start_position(long long map_id) const;

    // Whether the character may enter again now (entries are limited per character); counts the entry.
    bool may_enter(long long char_id, double now);
    // Puts a character into the world; returns the "enter_game_ok" message. `row` is its saved
    // state and `queued` what the writer holds of it and has not written yet (taken before the row
    // was read): a character still in the world leaves and enters again as it was in play, and one
    // whose last writes are still queued enters with the state it left with, bag included. A fallen
    // character stays fallen.
    Json enter(const SessionPtr& session, CharacterRow row, const SaveWriter::Queued& queued, double now);
    // Takes a character out of the world, queues its save (which gives its lease back) and tells the
    // others; returns its state as it was in play (nothing when it was not in the world).
    std::optional<CharacterRow> leave(long long char_id);
    // The character is gone for good (deleted): nothing of it is kept.
    void forget(long long char_id) { carried_.erase(char_id); }
    OnlinePlayer* player(long long char_id);
    // The character in the world with that name, letter case aside; null when none is.
    OnlinePlayer* player_named(std::string_view name);
    std::size_t player_count() const { return players_.size(); }

    // Requests of a character in the world; each returns an error text or nothing.
    std::optional<std::string> update_state(OnlinePlayer& p, const Json& data, double now);
    std::optional<std::string> attack(OnlinePlayer& p, const Json& data, double now);
    Json map_snapshot(const OnlinePlayer& p);
    // Reads the character's worn items again after a change of its equipment.
    void refresh_equipment(OnlinePlayer& p);
    // Puts a character at (x, y) on its map, by a step or a jump of any length (a return after death,
    // a player put back): the players who come into or go out of each other's area of interest are
    // told with "player_spawn" and "player_despawn", and those who keep seeing it get its "player_update".
    void move_player(OnlinePlayer& p, double x, double y);
    // Takes the character off its map and puts it on `map_id` (one the world has) at (x, y), and saves
    // it there: those who saw it get its "player_despawn", those who see it now its "player_spawn".
    // Returns the "map_changed" reply, with the keys of "enter_game_ok" (the record, the enemies);
    // null, and nothing done, when the world has no such map.
    Json change_map(OnlinePlayer& p, long long map_id, double x, double y, double now);
    // A character saved away from the base map enters at the base map's spawn: "enter_game_ok" comes
    // before the client says whether it travels, and a client that does not knows only the base map.
    // Its first request for the map state settles where it plays: a connection that opted in to
    // "travel" is taken back to where it was saved (the "map_changed" returned, to send before the
    // snapshot); any other stays at the base map's spawn, saved there (null returned).
    Json settle_entry(OnlinePlayer& p, double now);
    // Life, death, rewards and regeneration of the characters in the world.
    PlayLoopRules& rules() { return rules_; }

    void tick(double dt, double now);
    // Queues the save of every character changed since its last save, in one transaction: the writer
    // keeps trying until it is written, so the characters count as saved from here.
    void save_all(double now);

private:
    void _broadcast(MapInstance& m, const SharedLine& line, std::optional<long long> except = std::nullopt);
    // Sends the line to each of the players named.
    template <class Ids>
    void _send_to(const Ids& ids, const SharedLine& line);
    // The same, for the players of a travel between maps.
    void _tell(const std::vector<long long>& ids, const SharedLine& line);
    static SharedLine _spawn_line(const OnlinePlayer& p);
    static SharedLine _despawn_line(long long char_id);
    // A granted attack, shown to those around who take the "swings" addition.
    void _show_swing(MapInstance& m, const OnlinePlayer& p, const std::string& direction);
    void _send(OnlinePlayer& p, const Json& message);
    void _send_character_update(OnlinePlayer& p);
    void _kill_enemy(MapInstance& m, ServerEnemy& enemy, OnlinePlayer& killer, double now);
    void _player_hit(OnlinePlayer& p, const ServerEnemy& enemy, double damage, double now);
    // Keeps what must outlast the stay of a leaving character.
    void _carry_out(const OnlinePlayer& p);
    // Gives an entering character what it kept from its last stay.
    void _carry_in(OnlinePlayer& p);
    Json _hitbox_report(const OnlinePlayer& p, double client_x, double client_y, const std::string& client_dir,
                        double px, double py, const std::string& dir, double range, const ServerEnemy& enemy) const;

    const ServerOptions& options_;
    const EnemyCatalogue& catalogue_;
    Inventory& inventory_;
    SaveWriter& writer_;
    std::mt19937& rng_;
    std::map<long long, std::unique_ptr<MapInstance>> maps_;
    std::unordered_map<long long, OnlinePlayer> players_;
    std::unordered_map<long long, CharacterCarry> carried_;
    NearbyPlayers nearby_;  // the players of the map being ticked, by column
    long long next_enemy_id_ = 1;
    double enemy_update_timer_ = 0;
    PlayLoopRules rules_;
};

}  // namespace vd
