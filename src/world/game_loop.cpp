#include "world/game_loop.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>

#include "audio/audio_manager.h"
#include "common/peer_text.h"
#include "chat/chat.h"
#include "common/print_line.h"
#include "common/whole_number.h"
#include "common/tmx_error.h"
#include "core/clock.h"
#include "core/config.h"
#include "core/map_names.h"
#include "core/resource_path.h"
#include "core/user_paths.h"
#include "entities/client_enemy_manager.h"
#include "entities/damage_number.h"
#include "entities/networked_players.h"
#include "gfx/image.h"
#include "gfx/raster.h"
#include "gfx/window.h"
#include "hud/play_loop_hud.h"
#include "ingame/character_status_window.h"
#include "ingame/controls_overlay.h"
#include "ingame/countdown_popup.h"
#include "ingame/game_menu.h"
#include "ingame/inventory_pad_cursor.h"
#include "ingame/inventory_window.h"
#include "input/play_controls.h"
#include "network/game_client.h"
#include "network/world_messages.h"
#include "player/player.h"
#include "sound/map_music.h"
#include "sound/world_sound.h"
#include "world/debug_overlay.h"
#include "world/map_renderer.h"
#include "world/npc_sets.h"
#include "world/world_inbox.h"

namespace vd {

namespace {

// A position value as it goes out: whole numbers without a fraction, others as they are.
Json position_value(double v) {
    if (std::isfinite(v) && std::floor(v) == v && std::fabs(v) < 9.0e15) return static_cast<long long>(v);
    return v;
}

// A number as printed lines show it: 1200 for whole values, 1203.7 otherwise.
std::string number_text(double v) {
    if (std::isfinite(v) && std::floor(v) == v && std::fabs(v) < 9.0e15)
        return std::to_string(static_cast<long long>(v));
    return format_real(v);
}

// A value of a message as printed lines show it; "None" when absent.
std::string shown(const Json* value) { return (value && !value->is_null()) ? to_display(*value) : "None"; }

// An id counts only when present and not null, false, 0 or empty.
bool truthy(const Json* value) {
    if (!value || value->is_null()) return false;
    if (value->is_boolean()) return value->get<bool>();
    if (value->is_number()) return value->get<double>() != 0.0;
    if (value->is_string() || value->is_array() || value->is_object()) return !value->empty();
    return true;
}

std::string base_name_of(const std::string& map_filename) {
    const std::string suffix = ".tmx";
    if (map_filename.size() >= suffix.size() &&
        map_filename.compare(map_filename.size() - suffix.size(), suffix.size(), suffix) == 0)
        return map_filename.substr(0, map_filename.size() - suffix.size());
    return map_filename;
}

bool equals_ignoring_case(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

MapCollision collision_of(const TmxMap& map) {
    MapCollision collision;
    collision.tile_width = map.tilewidth;
    collision.tile_height = map.tileheight;
    collision.width = map.width;
    collision.height = map.height;
    for (const TmxLayer* layer : map.visible_tile_layers()) {
        if (!layer->properties.flag("collision").value_or(false)) continue;
        MapCollision::Layer solid;
        solid.width = layer->width;
        solid.height = layer->height;
        solid.tiles.reserve(layer->cells.size());
        for (std::uint32_t raw : layer->cells) solid.tiles.push_back(raw & ~TMX_FLAG_MASK);
        collision.layers.push_back(std::move(solid));
    }
    return collision;
}

bool is_key_press(const SDL_Event& event, SDL_Keycode key) {
    return event.type == SDL_KEYDOWN && event.key.keysym.sym == key;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

GameLoop::GameLoop(GameClient& connection_ref, std::shared_ptr<Player> player_ref, const std::string& map_file)
    : player(std::move(player_ref)), client(&connection_ref), map_filename(map_file), draw_pace_(config().UNFOCUSED_FPS) {
    print_line("[DEBUG] GameLoop created. Player starting at: (" + number_text(player->x) + ", " +
               number_text(player->y) + ")");
    audio_ = std::make_unique<AudioManager>();
    audio_->stop_music();
    music_ = std::make_unique<MapMusic>(*audio_);

    font = Font::system(config().FONT_NAME, 24);
    inventory_window = std::make_unique<InventoryWindow>(font, *client, [this] { _update_player_weapon(); });
    play_hud = std::make_unique<PlayLoopHud>(*player, *client, *inventory_window, notice);
    inventory_window->set_use_handler([this](const InventoryItem& item) { play_hud->use_item(item); });
    controls = std::make_unique<PlayControls>(KeyBindings::load(key_bindings_path()));
    controls_overlay = std::make_unique<ControlsOverlay>();
    pad_cursor = std::make_unique<InventoryPadCursor>();
    enemy_manager = std::make_unique<ClientEnemyManager>();
    _movement_update_timer = 0.0;

    current_map = load_map(map_filename);
    portal_manager = std::make_unique<PortalManager>(Portal(config().SCREEN_WIDTH, config().SCREEN_HEIGHT),
                                                     load_portals());
    current_map_id = get_map_id_from_filename(map_filename);
    music_->enter(current_map_id);
    char_id = player->id;
    sound_ = std::make_unique<WorldSound>(*audio_, char_id);
    networked_players = std::make_unique<NetworkedPlayers>(char_id);
    chat = std::make_unique<Chat>([connection = client](const Json& line) { connection->send_json(line); }, char_id,
                                  FallbackFont(Font::system(config().FONT_NAME, ChatView::FONT_SIZE), ChatView::FONT_SIZE));
    chat->set_enabled(client->server_features().has("chat"));
    chat->set_open_key([this](const SDL_Event& event) { return controls->press_action(event) == InputAction::chat; });

    background_image = load_background_image(map_filename);

    _install_dispatcher();
    inventory_window->request_inventory();
    _load_npcs();

    status_window_open = false;
    status_window.reset();
    show_menu = false;
    game_menu.reset();
    countdown_popup.reset();
    exiting_to_menu = false;

    player->set_game(this);
    camera = std::make_unique<Camera>(current_map.pixel_width(), current_map.pixel_height());
}

GameLoop::~GameLoop() {
    // The handler may stay installed on the connection: from now on it drops what it receives.
    if (inbox_) inbox_->close();
    if (player && player->game == this) player->set_game(nullptr);
}

TmxMap GameLoop::load_map(const std::string& map_file) {
    TmxMap map = TmxMap::load(get_asset_path("maps/" + map_file));
    map_renderer_ = std::make_unique<MapRenderer>(map);
    collision_ = collision_of(map);
    return map;
}

SurfacePtr GameLoop::load_background_image(const std::string& map_file) {
    const std::string base = base_name_of(map_file);
    std::string error;
    SurfacePtr image = load_image(get_asset_path("maps/" + base + "/" + base + ".png"), &error);
    if (!image) {
        print_line("Failed to load background image for " + map_file + ": " + error);
        return create_surface(BASE_WIDTH, BASE_HEIGHT);
    }
    if (image->w != BASE_WIDTH || image->h != BASE_HEIGHT) image = scale(image.get(), BASE_WIDTH, BASE_HEIGHT);
    // An opaque backdrop covers the whole world surface: drawing it is a plain copy.
    if (image && MapRenderer::fully_opaque(image.get())) SDL_SetSurfaceBlendMode(image.get(), SDL_BLENDMODE_NONE);
    return image;
}

std::vector<PortalEntry> GameLoop::load_portals() const {
    std::vector<PortalEntry> portals;
    for (const TmxObject* object : current_map.all_objects()) {
        if (object->name.empty() || !equals_ignoring_case(object->name, "portal")) continue;
        PortalEntry entry;
        entry.radius = object->properties.amount("radius").value_or(0.2);
        entry.x = object->x + object->width / 2.0;
        entry.y = object->y + object->height / 2.0;
        portals.push_back(entry);
    }
    return portals;
}

void GameLoop::_install_dispatcher() {
    inbox_ = std::make_shared<WorldInbox>();
    // The handler holds the inbox, never the loop: it stays valid after the loop is gone.
    client->set_on_message([inbox = inbox_](const Json& message) { inbox->push(message); });
    print_line("[DEBUG] on_message overwritten: GameLoop.handle_server_message (queued for the main thread)");
}

void GameLoop::_load_npcs() {
    std::string reason;
    std::optional<NpcGroup> group = NpcSets::get_map_npcs(base_name_of(map_filename), reason);
    if (!group) {
        print_line("Failed to load map module for " + map_filename + ": " + reason);
        npc_group = NpcGroup();
        return;
    }
    npc_group = std::move(*group);
    for (auto& npc : npc_group) {
        npc->player_ref = player.get();
        npc->load_action_frames(npc->action);
        if (!npc->frames.empty()) {
            const auto index = static_cast<std::size_t>(std::clamp<int>(npc->frame_index, 0,
                                                                        static_cast<int>(npc->frames.size()) - 1));
            npc->image = npc->frames[index];
            npc->rect = SDL_Rect{static_cast<int>(npc->x), static_cast<int>(npc->y), npc->image ? npc->image->w : 0,
                                 npc->image ? npc->image->h : 0};
        } else {
            print_line("Warning: No frames loaded for NPC action " + npc->action);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// What the player reads of its game loop

const MapCollision* GameLoop::collision_map() const { return &collision_; }

std::optional<EnemyList> GameLoop::enemy_boxes() const {
    if (!enemy_manager) return std::nullopt;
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

GameClient* GameLoop::connection() const { return client; }

double GameLoop::last_frame_ms() const { return last_frame_ms_; }

// ---------------------------------------------------------------------------------------------
// The loop

void GameLoop::_setup_loop_variables(SDL_Surface* screen) {
    game_menu = std::make_unique<GameMenu>(screen, audio_.get());
    virtual_surface = create_surface(BASE_WIDTH, BASE_HEIGHT);
    _movement_update_timer = 0.0;
    _last_sent_pos = {player->x, player->y};
    _last_sent_direction.reset();
}

void GameLoop::_start_play() {
    Json request = Json::object();
    request["action"] = "request_map_state";
    client->send_json(request);
    _send_position_report();
}

void GameLoop::_send_position_report() {
    Json data = Json::object();
    data["position"] = Json::array({position_value(player->x), position_value(player->y)});
    data["direction"] = player->direction;
    data["map_id"] = current_map_id;
    Json message = Json::object();
    message["action"] = "update_state";
    message["data"] = std::move(data);
    client->send_json(message);
}

std::string GameLoop::loop(Window& window) {
    _setup_loop_variables(window.surface());
    _start_play();
    print_line("[GameLoop] Starting main loop");
    frame_count = 0;
    for (;;) {
        const FrameOutcome outcome = _run_frame(window);
        if (outcome == FrameOutcome::countdown_finished) return "menu";
        if (outcome == FrameOutcome::quit) break;
    }
    print_line("[GameLoop] Exited after " + std::to_string(frame_count) + " frames");
    return "quit";
}

GameLoop::FrameOutcome GameLoop::_run_frame(Window& window) {
    ++frame_count;
    if (frame_count == 1) print_line("[GameLoop] First frame running");
    if (frame_count == 60) print_line("[GameLoop] 60 frames completed");

    const int elapsed_ms = clock.tick(config().FPS);
    last_frame_ms_ = elapsed_ms;
    const double dt = elapsed_ms / 1000.0;

    _apply_server_messages();
    const FrameOutcome events = _handle_events(window);
    sound_->after_input(player->attacking, play_hud->blocks_play());
    music_->update();
    if (events == FrameOutcome::quit) print_line("[GameLoop] Quit event detected");
    if (_update_all(dt) == FrameOutcome::countdown_finished) {
        print_line("[GameLoop] Main menu return from update");
        return FrameOutcome::countdown_finished;
    }
    // A minimised or hidden window shows nothing, and one behind others is drawn less often.
    if (draw_pace_.draw_now(window.get() ? SDL_GetWindowFlags(window.get()) : 0, SDL_GetTicks64()))
        _draw_all(window);
    return events;
}

void GameLoop::_apply_server_messages() {
    if (!inbox_) return;
    for (const Json& message : inbox_->take_all()) {
        try {
            sound_->hear(message, *enemy_manager, SDL_Rect{last_camera_offset_.first, last_camera_offset_.second, BASE_WIDTH, BASE_HEIGHT});
            handle_server_message(message);
        } catch (const std::exception& e) {
            // A failing rule ends the handling of that message only.
            print_line(std::string("[!] Error in on_message handler: ") + e.what());
        }
    }
    play_hud->sync();
}

// ---------------------------------------------------------------------------------------------
// Events

GameLoop::FrameOutcome GameLoop::_handle_events(Window& window) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        draw_pace_.note(event);
        if (event.type == SDL_QUIT ||
            (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
            return FrameOutcome::quit;  // the rest of this frame's events are dropped
        }
        // While the chat line is open it takes every key, held ones too.
        if (chat->handle_event(event, !inventory_window->is_open && !show_menu && !exiting_to_menu && !play_hud->blocks_play()))
            continue;
        if (event.type == SDL_KEYDOWN && event.key.repeat != 0) continue;  // a held key is one press
        controls->note(event);
        if (!_take_pad_event(event, window)) continue;
        const std::optional<InputAction> press = controls->press_action(event);

        if (inventory_window->is_open && (press == InputAction::inventory || press == InputAction::game_menu ||
                                          is_key_press(event, SDLK_ESCAPE))) {
            inventory_window->toggle();
            continue;
        }
        if (!inventory_window->is_open && press == InputAction::inventory) {
            inventory_window->toggle();
            continue;
        }
        if (inventory_window->is_open) {
            inventory_window->handle_event(event, *player);
            continue;
        }
        if (show_menu && game_menu) {
            const std::optional<std::string> choice = game_menu->handle_event(event);
            if (choice == "return") {
                show_menu = false;
            } else if (choice == "main_menu") {
                _start_leaving(window.surface());
            }
            continue;
        }
        if (exiting_to_menu && countdown_popup) {
            countdown_popup->handle_event(event);
            continue;
        }
        if (play_hud->blocks_play()) {
            SDL_Point pointer{-1, -1};
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                const auto [vx, vy] = Letterbox::for_window(window.width(), window.height())
                                          .window_to_virtual(event.button.x, event.button.y);
                pointer = SDL_Point{vx, vy};
            }
            // A fallen character neither attacks nor loots; the other actions stay.
            if (play_hud->overlay_chooses_return(event, pointer))
                _start_leaving(window.surface());
            else if (press && *press != InputAction::attack_nearest && *press != InputAction::loot)
                _do_action(*press, window);
        } else if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
            _handle_click(window, event.button.x, event.button.y);
        } else if (press) {
            _do_action(*press, window);
        }
    }
    int key_count = 0;
    const Uint8* keyboard = SDL_GetKeyboardState(&key_count);
    const PlayerKeys held = controls->held_this_frame(keyboard, key_count);  // every frame: taps never wait
    if (!show_menu && !exiting_to_menu && !play_hud->blocks_play()) player->handle_input(chat->typing() ? PlayerKeys{} : held);
    return FrameOutcome::keep_going;
}

void GameLoop::_start_leaving(SDL_Surface* screen) {
    exiting_to_menu = true;
    if (!countdown_popup) {
        countdown_popup = std::make_unique<CountdownPopup>(screen, Font::system(config().FONT_NAME, BASE_HEIGHT * 4 / 100), 5);
        countdown_popup->start();
    }
    show_menu = false;
}

std::optional<SDL_Point> GameLoop::_head_of(const Json& id) const {
    // Other players are drawn whatever their record says; the player only once spawned.
    const Player* figure = id == char_id ? (player->spawned ? player.get() : nullptr) : networked_players->find(id);
    if (!figure) return std::nullopt;
    // The position may come from the server: far outside any map it is pinned, well inside int, so that
    // placing the bubble in the view cannot overflow.
    return SDL_Point{pixel_int(figure->x) + figure->collision_width / 2, pixel_int(figure->y) - 8};
}

void GameLoop::_handle_click(Window& window, int x, int y) {
    const auto [vx, vy] = Letterbox::for_window(window.width(), window.height()).window_to_virtual(x, y);
    const std::pair<int, int> world{vx + last_camera_offset_.first, vy + last_camera_offset_.second};
    for (auto& npc : npc_group) {
        if (npc->is_clicked(world)) {
            npc->handle_click();
            break;
        }
    }
}

void GameLoop::_do_action(InputAction action, Window& window) {
    switch (action) {
        case InputAction::loot: {
            const std::optional<Json> target = player->get_nearby_loot_target();
            if (target) send_character_action(*client, "loot", Json{{"target_id", *target}});
            break;
        }
        case InputAction::status:
            status_window_open = !status_window_open;
            if (status_window_open)
                status_window = std::make_unique<CharacterStatusWindow>(*player);
            else
                status_window.reset();
            break;
        case InputAction::game_menu:
            if (status_window_open) {
                status_window_open = false;
                status_window.reset();
            } else {
                show_menu = !show_menu;
            }
            break;
        case InputAction::attack_nearest: {
            const std::optional<Json> target = player->get_nearest_enemy_in_range(enemy_boxes(), X_KEY_ATTACK_RANGE);
            if (target) {
                send_attack(*client, *target,
                            std::make_pair(whole(player->x), whole(player->y)),
                            player->direction);
            } else {
                print_line("[Player] No enemy in range");
            }
            break;
        }
        // Developer's switch for the hitbox view and panel: Ctrl+Shift+F12, which no part of play uses.
        case InputAction::debug_view: player->debug_draw_hitbox = !player->debug_draw_hitbox; break;
        case InputAction::screenshot: _take_screenshot(window); break;
        case InputAction::controls_overlay: controls_overlay->toggle(); break;
        case InputAction::potion: play_hud->use_first_potion(); break;
        default: break;
    }
}

// ---------------------------------------------------------------------------------------------
// Update

GameLoop::FrameOutcome GameLoop::_update_all(double dt) {
    // Reports go out at most every 0.1 s, and only on change; the timer keeps growing while the
    // player stands still, so the first move after a pause is reported in its own frame.
    _movement_update_timer += dt;
    const std::pair<double, double> position{player->x, player->y};
    const bool changed = position != _last_sent_pos || !_last_sent_direction ||
                         *_last_sent_direction != player->direction;
    if (_movement_update_timer >= POSITION_REPORT_INTERVAL - 1e-9 && changed) {
        _movement_update_timer = 0.0;
        _last_sent_pos = position;
        _last_sent_direction = player->direction;
        _send_position_report();
    }

    portal_manager->update(dt);
    npc_group.update(dt * 1000.0);
    enemy_manager->update(dt);
    networked_players->update(dt);

    if (exiting_to_menu && countdown_popup) {
        if (countdown_popup->cancelled) {
            exiting_to_menu = false;
            countdown_popup.reset();
        } else if (countdown_popup->get_remaining() == 0) {
            return FrameOutcome::countdown_finished;
        }
    }

    std::erase_if(damage_numbers, [dt](DamageNumber& number) { return !number.update(dt); });
    notice.update(dt);
    play_hud->update(dt);
    chat->update(dt);
    return FrameOutcome::keep_going;
}

// ---------------------------------------------------------------------------------------------
// Drawing

std::pair<double, double> GameLoop::_camera_offset() const {
    return {static_cast<double>(last_camera_offset_.first), static_cast<double>(last_camera_offset_.second)};
}

void GameLoop::_draw_all(Window& window) {
    SDL_Surface* screen = window.surface();
    // A window of the world's size, with the same colour layout, shows exactly what the world
    // surface would hold: the frame is drawn straight onto it.
    const bool direct = LetterboxScaler::shows_unchanged(virtual_surface.get(), screen);
    SDL_Surface* world = direct ? screen : virtual_surface.get();

    camera->update(*player);
    const int cam_x = camera->offset.first;
    const int cam_y = camera->offset.second;
    last_camera_offset_ = camera->offset;

    // Without window-sized parts over the world, a GPU renderer scales the world itself.
    const bool overlays = inventory_window->is_open || (show_menu && game_menu) || (exiting_to_menu && countdown_popup) ||
                          player->debug_draw_hitbox || controls_overlay->visible;
    const bool gpu_may_scale = window.path() == Window::Path::renderer && !overlays;
    // Scaled down here, the window shows only some of the world's rows: a moving camera's background
    // is written in those alone.
    _draw_background(world, cam_x, cam_y, direct || gpu_may_scale ? nullptr : scaler_.shown_rows(world, screen));
    for (const auto& npc : npc_group)
        if (npc->image) blit(npc->image.get(), world, npc->rect.x - cam_x, npc->rect.y - cam_y);
    enemy_manager->draw(world, cam_x, cam_y);
    networked_players->draw(world, cam_x, cam_y);
    if (player->spawned) player->draw(world, -cam_x, -cam_y);
    for (auto& number : damage_numbers) number.draw(world, cam_x, cam_y);
    portal_manager->draw(world, cam_x, cam_y);
    play_hud->draw(world, cam_x, cam_y);
    chat->draw_bubbles(world, cam_x, cam_y, [this](const Json& id) { return _head_of(id); });
    notice.draw(world);
    if (status_window_open && status_window) status_window->draw(world);
    // The chat sits above the health panel, which shares the bottom-left corner.
    chat->draw_panel(world, world->h - VitalsHud::placement(world->w, world->h).y);

    if (!screen) return;
    gpu_scaled_ = false;
    if (!direct && !overlays) {
        const Letterbox box = Letterbox::for_window(screen->w, screen->h);
        gpu_scaled_ = window.present_scaled(world, SDL_Rect{box.x_offset, box.y_offset, box.scaled_width, box.scaled_height});
        if (gpu_scaled_) return;
    }
    if (!direct) scaler_.present(world, screen);

    if (inventory_window->is_open) {
        inventory_window->draw(screen, *player);
        pad_cursor->draw(screen, *inventory_window);
    }
    if (show_menu && game_menu)
        game_menu->draw();
    else if (exiting_to_menu && countdown_popup)
        countdown_popup->draw();
    if (player->debug_draw_hitbox) _draw_debug_overlay(screen);
    controls_overlay->draw(screen, controls->bindings);
    window.present();
}

void GameLoop::_draw_background(SDL_Surface* world, int cam_x, int cam_y, const Uint8* shown_rows) {
    if (!world) return;
    const BackgroundCache::Key key{cam_x, cam_y, world->w, world->h, world->format->format, background_image.get(),
                                   map_renderer_.get()};
    // A camera that stands still gets the whole picture: it is kept for the frames after.
    const Uint8* rows = background_.moved(key) ? shown_rows : nullptr;
    background_.draw(world, key, [&](SDL_Surface* target) {
        SDL_BlendMode backdrop_mode = SDL_BLENDMODE_BLEND;
        if (background_image) SDL_GetSurfaceBlendMode(background_image.get(), &backdrop_mode);
        // An opaque backdrop of the world's size is what lies under the tiles: it is written with
        // them, each pixel once.
        if (background_image && backdrop_mode == SDL_BLENDMODE_NONE && background_image->w == target->w &&
            background_image->h == target->h) {
            map_renderer_->draw(target, cam_x, cam_y, background_image.get(), rows);
            return;
        }
        if (!background_image || backdrop_mode != SDL_BLENDMODE_NONE) SDL_FillRect(target, nullptr, 0);
        if (background_image) blit(background_image.get(), target, 0, 0);
        map_renderer_->draw(target, cam_x, cam_y);
    }, rows);
}

void GameLoop::_draw_debug_overlay(SDL_Surface* screen) { DebugOverlay::draw(screen, *player, now_ms()); }

// ---------------------------------------------------------------------------------------------
// Weapon

void GameLoop::_update_player_weapon() {
    const std::optional<Json> weapon = inventory_window->equipped_weapon_data();
    player->update_equipped_weapon(weapon ? *weapon : Json());
    // The status window shows the worn items' stats as bonuses.
    player->equipment = inventory_window->worn_equipment();
}

// ---------------------------------------------------------------------------------------------
// Dispatch of server messages

void GameLoop::handle_server_message(const Json& message) {
    const Json* action_field = find_field(message, "action");
    const std::string action = (action_field && action_field->is_string()) ? action_field->get<std::string>() : "";

    // 1. Failure reports, whatever the action.
    if (string_or(message, "status", "") == "error") {
        print_line("[Server Error] " + printable(string_or(message, "message", "Unknown error")));
        play_hud->handle_failure(action, message);
        return;
    }
    // 2. Inventory replies.
    static const char* const INVENTORY_ACTIONS[] = {"inventory_data", "item_moved",   "item_equipped",
                                                    "item_unequipped", "item_dropped", "item_added"};
    for (const char* inventory_action : INVENTORY_ACTIONS) {
        if (action == inventory_action) {
            inventory_window->handle_response(action, object_or_empty(message, "data"));
            return;
        }
    }
    if (action == "character_update") {
        const Json character = object_or_empty(message, "character");
        if (!character.empty()) {
            player->stats = object_or_empty(character, "stats");
            print_line("[GameLoop] Character stats updated");
        }
        return;
    }
    if (action == "map_snapshot") {
        const Json players = array_or_empty(message, "players");
        print_line("[DEBUG] Received map_snapshot with " + std::to_string(players.size()) +
                   " players: " + to_display(players));
        networked_players->handle_snapshot(players);
        print_line("[DEBUG] Current networked players: " + to_display(networked_players->ids()));
        return;
    }
    if (action == "player_spawn" || action == "player_update") {
        const Json record = object_or_empty(message, "player");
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
        return;
    }
    if (action == "player_despawn") {
        const Json* id = find_field(message, "char_id");
        if (!id || id->is_null()) {
            print_line("[WARNING] player_despawn received with no char_id");
            return;
        }
        networked_players->handle_despawn(*id);
        print_line("[DEBUG] Networked players after despawn: " + to_display(networked_players->ids()));
        return;
    }
    if (action == "enemy_spawn") {
        const Json record = object_or_empty(message, "data");
        if (record.empty()) return;
        print_line("[DEBUG] enemy_spawn received: " + shown(find_field(record, "name")) +
                   " (ID: " + shown(find_field(record, "id")) + ")");
        enemy_manager->add_enemy(record);
        return;
    }
    if (action == "enemy_death") {
        const Json data = object_or_empty(message, "data");
        const Json* id = find_field(data, "id");
        if (!truthy(id)) return;
        print_line("[DEBUG] enemy_death received for ID: " + to_display(*id));
        enemy_manager->remove_enemy(*id);
        return;
    }
    if (action == "enemy_update") {
        for (const Json& record : array_or_empty(message, "data")) enemy_manager->update_enemy(record);
        return;
    }
    if (action == "attack_ok") {
        const Json data = object_or_empty(message, "data");
        const Json* enemy_id = find_field(data, "enemy_id");
        const Json* damage = find_field(data, "damage");
        print_line("[Combat] Hit enemy " + shown(enemy_id) + " for " + shown(damage) + " damage!");
        if (!enemy_id || !damage || !damage->is_number()) return;
        if (const Enemy* enemy = enemy_manager->find(*enemy_id))
            damage_numbers.emplace_back(enemy->x, enemy->y - 30, damage->get<double>());
        return;
    }
    if (action == "player_damaged") {
        const Json data = object_or_empty(message, "data");
        const Json* damage = find_field(data, "damage");
        const Json* enemy_name = find_field(data, "enemy_name");
        const std::string name = (enemy_name && !enemy_name->is_null()) ? to_display(*enemy_name) : "Enemy";
        print_line("[Combat] " + name + " hit you for " + shown(damage) + " damage!");
        if (damage && damage->is_number()) {
            player->take_damage(damage->get<double>());
            damage_numbers.emplace_back(player->x, player->y - 30, damage->get<double>(), true);
        }
        return;
    }
    if (action == "item_dropped_from_enemy") {
        const Json data = object_or_empty(message, "data");
        const Json item = object_or_empty(data, "item");
        const std::string item_name = string_or(object_or_empty(item, "seed_data"), "name", "Item");
        const Json* enemy_name = find_field(data, "enemy_name");
        const std::string from = (enemy_name && !enemy_name->is_null()) ? to_display(*enemy_name) : "Enemy";
        print_line("[Loot] You received " + printable(item_name) + " from " + from + "!");
        if (inventory_window->is_open) inventory_window->request_inventory();
        return;
    }
    if (action == "inventory_full") {
        const std::string text = string_or(object_or_empty(message, "data"), "message", "Inventory is full!");
        print_line("[!] " + printable(text));
        notice.show(text);
        return;
    }
    if (action == "chat_message" && chat->enabled()) {
        chat->handle_message(message);
        return;
    }
    if (action == "server_debug_hitbox") {
        const Json report = object_or_empty(message, "data");
        print_line("[CLIENT_DEBUG] Received server_debug_hitbox message");
        print_line("[CLIENT_DEBUG] Server hitbox data: attack_rect=" + shown(find_field(report, "attack_rect")) +
                   ", enemy_rect=" + shown(find_field(report, "enemy_rect")));
        player->update_server_debug_data(report);
        return;
    }
    // The additions the server announced go to the play loop's display.
    if (play_hud->handle_message(action, message)) return;
    print_line("[DEBUG] Unknown server action received: " + shown(action_field));
}

}  // namespace vd
