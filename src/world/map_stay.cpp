/*
 * Runs one stay on a map, built from shared MapAssets. The constructor sets up enemies, portals,
 * networked players, NPCs and the camera, then registers handlers for the server's map messages.
 * Each frame, `update` advances the timed state and `follow_player` moves the camera and stores
 * its offset. `draw` then paints with that stored offset, so `follow_player` must run before
 * `draw` for the picture to follow the player. Server messages reach the enemy manager, networked
 * players, the player's health and the damage numbers through routes_.
 */
#include "world/map_stay.h"

#include <algorithm>

#include "common/print_line.h"
#include "common/whole_number.h"
#include "core/config.h"
#include "core/map_names.h"
#include "entities/client_enemy_manager.h"
#include "entities/damage_number.h"
#include "entities/networked_players.h"
#include "network/shown_value.h"
#include "gfx/raster.h"
#include "player/player.h"
#include "world/map_titles.h"
#include "world/map_renderer.h"
#include "npc/map_npc.h"
#include "world/npc_sets.h"
#include "world/portal.h"

namespace vd {

namespace {

// An id counts only when present and not null, false, 0 or empty.
bool truthy(const Json* value) {
    if (!value || value->is_null()) return false;
    if (value->is_boolean()) return value->get<bool>();
    // Any non-zero number counts, so an id of 0 or 0.0 is rejected while -1 is accepted.
    if (value->is_number()) return value->get<double>() != 0.0;
    if (value->is_string() || value->is_array() || value->is_object()) return !value->empty();
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Loading

MapStay::MapStay(std::shared_ptr<MapAssets> assets, Player& player)
    : assets_(std::move(assets)),
      map_filename(assets_->map_filename),
      current_map(assets_->map),
      background_image(assets_->backdrop),
      player_(player) {
    enemy_manager = std::make_unique<ClientEnemyManager>();
    // Portal positions come from the assets' links; the Portal is given the configured screen
    // size.
    portal_manager = std::make_unique<PortalManager>(Portal(config().SCREEN_WIDTH, config().SCREEN_HEIGHT), load_portals());
    current_map_id = get_map_id_from_filename(map_filename);
    networked_players = std::make_unique<NetworkedPlayers>(player_.id);
    load_npcs();
    // The camera is bounded by the map's size in pixels.
    camera = std::make_unique<Camera>(current_map.pixel_width(), current_map.pixel_height());
    // Routes are registered last, after every object their handlers touch already exists.
    register_routes();
}

// Loads fresh assets without any cache and throws as MapAssets does.
MapStay::MapStay(const std::string& map_file, Player& player) : MapStay(std::make_shared<MapAssets>(map_file), player) {}

MapStay::~MapStay() = default;

std::vector<PortalEntry> MapStay::load_portals() const {
    std::vector<PortalEntry> entries;
    for (const PortalLink& link : assets_->portals) entries.push_back(PortalEntry{link.x, link.y, link.radius});
    return entries;
}

std::string MapStay::title() const { return MapTitles::title_of(current_map, map_filename); }

void MapStay::load_npcs() {
    std::string reason;
    // The map's own "npcs" layer comes first; a set named after the map otherwise.
    std::optional<NpcGroup> group = MapNpc::group_of(current_map);
    // `reason` is filled only by NpcSets; the map's own layer gives no reason when it is absent.
    if (!group) group = NpcSets::get_map_npcs(map_base_name(map_filename), reason);
    if (!group) {
        print_line("Failed to load map module for " + map_filename + ": " + reason);
        // A failure leaves an empty group and the stay goes on without NPCs.
        npc_group = NpcGroup();
        return;
    }
    npc_group = std::move(*group);
    for (auto& npc : npc_group) {
        npc->player_ref = &player_;
        npc->load_action_frames(npc->action);
        if (!npc->frames.empty()) {
            // frame_index is clamped into the frame range: index 7 with 3 frames shows frame 2.
            const auto index = static_cast<std::size_t>(std::clamp<int>(npc->frame_index, 0,
                                                                        static_cast<int>(npc->frames.size()) - 1));
            npc->image = npc->frames[index];
            // The rect starts at the NPC's position with its image's size, or 0 by 0 when the
            // image is null.
            npc->rect = SDL_Rect{static_cast<int>(npc->x), static_cast<int>(npc->y), npc->image ? npc->image->w : 0,
                                 npc->image ? npc->image->h : 0};
        } else {
            print_line("Warning: No frames loaded for NPC action " + npc->action);
        }
    }
}

void MapStay::add_enemies(const Json& records) {
    // Anything other than an array is ignored.
    if (!records.is_array()) return;
    for (const Json& enemy : records) enemy_manager->add_enemy(enemy);
}

// ---------------------------------------------------------------------------------------------
// Frame

void MapStay::update(double dt) {
    portal_manager->update(dt);
    // The NPC group takes milliseconds, while the other updates take seconds.
    npc_group.update(dt * 1000.0);
    enemy_manager->update(dt);
    networked_players->update(dt);
    // A damage number is dropped as soon as its update returns false.
    std::erase_if(damage_numbers, [dt](DamageNumber& number) { return !number.update(dt); });
}

std::pair<int, int> MapStay::follow_player() {
    camera->update(player_);
    // The stored offset is what `draw` uses, so a frame that skips this call draws with the
    // previous camera.
    last_camera_offset_ = camera->offset;
    return last_camera_offset_;
}

void MapStay::draw(SDL_Surface* world, const Uint8* shown_rows) {
    const auto [cam_x, cam_y] = last_camera_offset_;
    // Later draws cover earlier ones: background, NPCs, enemies, other players, the player, damage
    // numbers, then portals.
    draw_background(world, cam_x, cam_y, shown_rows);
    for (const auto& npc : npc_group)
        if (npc->image) blit(npc->image.get(), world, npc->rect.x - cam_x, npc->rect.y - cam_y);
    enemy_manager->draw(world, cam_x, cam_y);
    networked_players->draw(world, cam_x, cam_y);
    // The player's draw takes the camera offset negated, unlike the other draws here.
    if (player_.spawned) player_.draw(world, -cam_x, -cam_y);
    for (auto& number : damage_numbers) number.draw(world, cam_x, cam_y);
    portal_manager->draw(world, cam_x, cam_y);
}

void MapStay::draw_background(SDL_Surface* world, int cam_x, int cam_y, const Uint8* shown_rows) {
    if (!world) return;
    const MapRenderer* map_renderer = assets_->renderer.get();
    // Any change of camera, world size or format, backdrop or renderer gives a new key for the
    // background cache.
    const BackgroundCache::Key key{cam_x, cam_y, world->w, world->h, world->format->format, background_image.get(),
                                   map_renderer};
    // A camera that stands still gets the whole picture: it is kept for the frames after.
    const Uint8* rows = background_.moved(key) ? shown_rows : nullptr;
    background_.draw(world, key, [&](SDL_Surface* target) {
        SDL_BlendMode backdrop_mode = SDL_BLENDMODE_BLEND;
        if (background_image) SDL_GetSurfaceBlendMode(background_image.get(), &backdrop_mode);
        // An opaque backdrop of the world's size is what lies under the tiles: it is written with
        // them, each pixel once.
        if (background_image && backdrop_mode == SDL_BLENDMODE_NONE && background_image->w == target->w &&
            background_image->h == target->h) {
            map_renderer->draw(target, cam_x, cam_y, background_image.get(), rows);
            return;
        }
        // The target is cleared only when the backdrop is missing or blended. An opaque backdrop
        // of some other size is copied without clearing first.
        if (!background_image || backdrop_mode != SDL_BLENDMODE_NONE) SDL_FillRect(target, nullptr, 0);
        if (background_image) blit(background_image.get(), target, 0, 0);
        map_renderer->draw(target, cam_x, cam_y);
    }, rows);
}

bool MapStay::click(std::pair<int, int> world_point) {
    // The first NPC hit takes the click, so the group's order decides between overlapping NPCs.
    for (auto& npc : npc_group) {
        if (npc->is_clicked(world_point)) {
            npc->handle_click();
            return true;
        }
    }
    return false;
}

std::optional<SDL_Point> MapStay::head_of(const Json& id) const {
    // Other players are drawn whatever their record says; the player only once spawned.
    const Player* figure = id == player_.id ? (player_.spawned ? &player_ : nullptr) : networked_players->find(id);
    if (!figure) return std::nullopt;
    // The position may come from the server: far outside any map it is pinned, well inside int, so that
    // placing the bubble in the view cannot overflow.
    return SDL_Point{pixel_int(figure->x) + figure->collision_width / 2, pixel_int(figure->y) - 8};
}

std::optional<EnemyList> MapStay::enemy_boxes() const {
    // The result is always a list, possibly empty; this method never returns nullopt.
    EnemyList list;
    for (const auto& [id, enemy] : enemy_manager->enemies) {
        EnemyBox box;
        box.id = id;
        box.x = enemy.x;
        box.y = enemy.y;
        box.width = enemy.collision_width;
        box.height = enemy.collision_height;
        list.push_back(std::move(box));
    }
    return list;
}

// ---------------------------------------------------------------------------------------------
// What the server says about the map

void MapStay::register_routes() {
    routes_.add("map_snapshot", [this](const Json& m) { on_snapshot(m); });
    routes_.add("player_spawn", [this](const Json& m) { on_player_record("player_spawn", m); });
    routes_.add("player_update", [this](const Json& m) { on_player_record("player_update", m); });
    routes_.add("player_despawn", [this](const Json& m) { on_player_despawn(m); });
    routes_.add("enemy_spawn", [this](const Json& m) { on_enemy_spawn(m); });
    routes_.add("enemy_death", [this](const Json& m) { on_enemy_death(m); });
    routes_.add("enemy_update", [this](const Json& m) {
        // Each record in the message's "data" array updates one enemy.
        for (const Json& record : array_or_empty(m, "data")) enemy_manager->update_enemy(record);
    });
    routes_.add("attack_ok", [this](const Json& m) { on_attack_ok(m); });
    routes_.add("player_damaged", [this](const Json& m) { on_player_damaged(m); });
    routes_.add("player_swing", [this](const Json& m) {
        // A swing that the networked players reject is only logged.
        if (!networked_players->handle_swing(object_or_empty(m, "data")))
            print_line("[!] Ignored malformed player_swing from the server");
    }, "swings");
}

void MapStay::on_snapshot(const Json& message) {
    const Json players = array_or_empty(message, "players");
    print_line("[DEBUG] Received map_snapshot with " + std::to_string(players.size()) +
               " players: " + to_display(players));
    networked_players->handle_snapshot(players);
    print_line("[DEBUG] Current networked players: " + to_display(networked_players->ids()));
}

void MapStay::on_player_record(const std::string& action, const Json& message) {
    const Json record = object_or_empty(message, "player");
    // Spawn and update share this check; only a non-empty player object goes on.
    if (record.empty()) {
        print_line("[WARNING] " + action + " received with no player data");
        return;
    }
    if (action == "player_update") {
        networked_players->handle_update(record);
        return;
    }
    print_line("[DEBUG] player_spawn received: " + to_display(record));
    networked_players->handle_spawn(record);
    print_line("[DEBUG] Networked players after spawn: " + to_display(networked_players->ids()));
}

void MapStay::on_player_despawn(const Json& message) {
    const Json* id = find_field(message, "char_id");
    // Only a missing or null id is rejected here, so an id of 0 is still passed on, unlike with
    // enemy deaths.
    if (!id || id->is_null()) {
        print_line("[WARNING] player_despawn received with no char_id");
        return;
    }
    networked_players->handle_despawn(*id);
    print_line("[DEBUG] Networked players after despawn: " + to_display(networked_players->ids()));
}

void MapStay::on_enemy_spawn(const Json& message) {
    const Json record = object_or_empty(message, "data");
    // An enemy spawn without a data object is dropped without a log line.
    if (record.empty()) return;
    print_line("[DEBUG] enemy_spawn received: " + shown_or_none(find_field(record, "name")) +
               " (ID: " + shown_or_none(find_field(record, "id")) + ")");
    enemy_manager->add_enemy(record);
}

void MapStay::on_enemy_death(const Json& message) {
    const Json data = object_or_empty(message, "data");
    const Json* id = find_field(data, "id");
    // Ids of 0, false or empty are ignored, as `truthy` decides.
    if (!truthy(id)) return;
    print_line("[DEBUG] enemy_death received for ID: " + to_display(*id));
    enemy_manager->remove_enemy(*id);
}

void MapStay::on_attack_ok(const Json& message) {
    const Json data = object_or_empty(message, "data");
    const Json* enemy_id = find_field(data, "enemy_id");
    const Json* damage = find_field(data, "damage");
    print_line("[Combat] Hit enemy " + shown_or_none(enemy_id) + " for " + shown_or_none(damage) + " damage!");
    // The hit is printed before checking, so malformed messages still leave a log line. The number
    // appears 30 pixels above an enemy the manager knows; unknown enemies get none.
    if (!enemy_id || !damage || !damage->is_number()) return;
    if (const Enemy* enemy = enemy_manager->find(*enemy_id))
        damage_numbers.emplace_back(enemy->x, enemy->y - 30, damage->get<double>());
}

void MapStay::on_player_damaged(const Json& message) {
    const Json data = object_or_empty(message, "data");
    const Json* damage = find_field(data, "damage");
    const Json* enemy_name = find_field(data, "enemy_name");
    // A missing or null enemy name is shown as "Enemy".
    const std::string name = (enemy_name && !enemy_name->is_null()) ? to_display(*enemy_name) : "Enemy";
    print_line("[Combat] " + name + " hit you for " + shown_or_none(damage) + " damage!");
    // Health changes only for a numeric damage; anything else is just printed.
    if (damage && damage->is_number()) {
        player_.take_damage(damage->get<double>());
        damage_numbers.emplace_back(player_.x, player_.y - 30, damage->get<double>(), true);
    }
}

}  // namespace vd
