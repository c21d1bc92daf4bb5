#pragma once
// One stay on one map: what is loaded for the map (tiles, backdrop, collision, portals, NPCs), the
// camera over it and what the server shows on it (enemies, the other players, damage numbers). A
// change of map replaces the whole stay; the session (player, inventory, HUD, chat, menus, bindings)
// goes on. The stay routes the server messages about what is on its map.
#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/json_util.h"
#include "common/tmx_map.h"
#include "gfx/surface.h"
#include "network/message_routes.h"
#include "player/enemy_box.h"
#include "player/map_collision.h"
#include "world/background_cache.h"
#include "world/camera.h"
#include "world/map_assets.h"
#include "world/npc_group.h"
#include "world/portal_manager.h"

namespace vd {

class ClientEnemyManager;
class DamageNumber;
class NetworkedPlayers;
class Player;

class MapStay {
    std::shared_ptr<MapAssets> assets_;  // first: the references below point into it

public:
    // A stay on the map of `assets`, with its NPCs, for `player` (who outlives the stay).
    MapStay(std::shared_ptr<MapAssets> assets, Player& player);
    // The same, loading the map's assets now: a map file that cannot be read throws TmxError.
    MapStay(const std::string& map_filename, Player& player);
    ~MapStay();
    MapStay(const MapStay&) = delete;
    MapStay& operator=(const MapStay&) = delete;

    // The map's portals as the portal manager draws them.
    std::vector<PortalEntry> load_portals() const;
    const MapAssets& assets() const { return *assets_; }
    // The name shown on arrival: the map's "title" property, else the file's base name.
    std::string title() const;

    // Enemies the server listed on entering the map.
    void add_enemies(const Json& records);
    void update(double dt);
    // Moves the camera after the player; the view's top-left corner in world pixels.
    std::pair<int, int> follow_player();
    std::pair<int, int> camera_offset() const { return last_camera_offset_; }
    // The backdrop, tiles, NPCs, enemies, players (the session's too, once spawned), damage
    // numbers and portals, for the camera's last place. `shown_rows`: see draw_background.
    void draw(SDL_Surface* world, const Uint8* shown_rows);
    // The backdrop and the tile layers for the camera at (cam_x, cam_y). With `shown_rows` (a flag
    // per world row) and a camera that moved since the last frame, only the flagged rows are sure
    // to get them.
    void draw_background(SDL_Surface* world, int cam_x, int cam_y, const Uint8* shown_rows = nullptr);
    const BackgroundCache& background_cache() const { return background_; }
    // Hands a click at a world point to the first NPC under it; true when one took it.
    bool click(std::pair<int, int> world_point);
    // Where a figure's speech bubble points: above the head of the player or another player.
    std::optional<SDL_Point> head_of(const Json& char_id) const;

    const MapCollision* collision_map() const { return &assets_->collision; }
    std::optional<EnemyList> enemy_boxes() const;
    const MessageRoutes& routes() const { return routes_; }

    const std::string& map_filename;
    long long current_map_id = 0;
    const TmxMap& current_map;
    SurfacePtr& background_image;
    std::unique_ptr<PortalManager> portal_manager;
    std::unique_ptr<Camera> camera;
    std::unique_ptr<ClientEnemyManager> enemy_manager;
    std::unique_ptr<NetworkedPlayers> networked_players;
    std::vector<DamageNumber> damage_numbers;
    NpcGroup npc_group;

private:
    void load_npcs();
    void register_routes();
    void on_snapshot(const Json& message);
    void on_player_record(const std::string& action, const Json& message);
    void on_player_despawn(const Json& message);
    void on_enemy_spawn(const Json& message);
    void on_enemy_death(const Json& message);
    void on_attack_ok(const Json& message);
    void on_player_damaged(const Json& message);

    Player& player_;
    BackgroundCache background_;
    std::pair<int, int> last_camera_offset_{0, 0};
    MessageRoutes routes_;
};

}  // namespace vd
