#include "world/game_loop.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "audio/audio_manager.h"
#include "sound/map_music.h"
#include "sound/world_sound.h"
#include "chat/chat.h"
#include "common/print_line.h"
#include "common/whole_number.h"
#include "core/clock.h"
#include "core/config.h"
#include "core/user_paths.h"
#include "gfx/raster.h"
#include "gfx/window.h"
#include "hud/name_plates.h"
#include "hud/connection_banner.h"
#include "hud/play_loop_hud.h"
#include "ingame/character_status_window.h"
#include "ingame/controls_overlay.h"
#include "ingame/countdown_popup.h"
#include "ingame/game_menu.h"
#include "ingame/inventory_pad_cursor.h"
#include "ingame/inventory_window.h"
#include "input/play_controls.h"
#include "network/game_client.h"
#include "network/play_rejoin.h"
#include "network/world_messages.h"
#include "npc/npc_interaction.h"
#include "player/player.h"
#include "travel/map_travel.h"
#include "world/debug_overlay.h"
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

bool is_key_press(const SDL_Event& event, SDL_Keycode key) {
    return event.type == SDL_KEYDOWN && event.key.keysym.sym == key;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

GameLoop::GameLoop(GameClient& connection_ref, std::shared_ptr<Player> player_ref, const std::string& map_file)
    : player(std::move(player_ref)), client(&connection_ref), draw_pace_(config().UNFOCUSED_FPS) {
    print_line("[DEBUG] GameLoop created. Player starting at: (" + number_text(player->x) + ", " +
               number_text(player->y) + ")");
    audio_ = std::make_unique<AudioManager>();
    audio_->stop_music();
    music_ = std::make_unique<MapMusic>(*audio_);

    font = Font::system(config().FONT_NAME, 24);
    inventory_window = std::make_unique<InventoryWindow>(font, *client, [this] { _update_player_weapon(); });
    play_hud = std::make_unique<PlayLoopHud>(*player, *client, *inventory_window, notice);
    inventory_window->set_use_handler([this](const InventoryItem& item) { return play_hud->use_item(item); });
    controls = std::make_unique<PlayControls>(KeyBindings::load(key_bindings_path()));
    controls_overlay = std::make_unique<ControlsOverlay>();
    pad_cursor = std::make_unique<InventoryPadCursor>();
    _movement_update_timer = 0.0;

    char_id = player->id;
    stay_ = std::make_unique<MapStay>(map_assets_.get(map_file), *player);
    music_->enter(stay_->current_map_id);
    sound_ = std::make_unique<WorldSound>(*audio_, char_id);
    add_map_change_listener([this](MapStay& stay) {
        sound_->travelled();
        music_->enter(stay.current_map_id);
    });
    chat = std::make_unique<Chat>([connection = client](const Json& line) { connection->send_json(line); }, char_id,
                                  FallbackFont(Font::system(config().FONT_NAME, ChatView::FONT_SIZE), ChatView::FONT_SIZE));
    chat->set_enabled(client->server_features().has("chat"));
    chat->set_open_key([this](const SDL_Event& event) { return controls->press_action(event) == InputAction::chat; });
    _start_people();
    rejoin = std::make_unique<PlayRejoin>(*client);
    connection_banner = std::make_unique<ConnectionBanner>();

    travel_ = std::make_unique<MapTravel>(*this);
    _register_routes();
    _install_dispatcher();
    inventory_window->request_inventory();

    status_window_open = false;
    status_window.reset();
    show_menu = false;
    game_menu.reset();
    countdown_popup.reset();
    exiting_to_menu = false;

    player->set_game(this);
}

GameLoop::~GameLoop() {
    // The handler may stay installed on the connection: from now on it drops what it receives.
    if (inbox_) inbox_->close();
    if (player && player->game == this) player->set_game(nullptr);
}

void GameLoop::_install_dispatcher() {
    inbox_ = std::make_shared<WorldInbox>();
    // The handler holds the inbox, never the loop: it stays valid after the loop is gone.
    client->set_on_message([inbox = inbox_](const Json& message) { inbox->push(message); });
    print_line("[DEBUG] on_message overwritten: GameLoop.handle_server_message (queued for the main thread)");
}

void GameLoop::replace_stay(std::unique_ptr<MapStay> next) {
    if (!next) return;
    next_stay_ = std::move(next);
    if (!in_frame_) _take_next_stay();
}

void GameLoop::add_map_change_listener(MapChangeListener listener) {
    if (listener) map_change_listeners_.push_back(std::move(listener));
}

void GameLoop::_take_next_stay() {
    if (!next_stay_) return;
    stay_ = std::move(next_stay_);
    for (const MapChangeListener& listener : map_change_listeners_) listener(*stay_);
}

// ---------------------------------------------------------------------------------------------
// What the player reads of its game loop

const MapCollision* GameLoop::collision_map() const { return stay_->collision_map(); }

std::optional<EnemyList> GameLoop::enemy_boxes() const { return stay_->enemy_boxes(); }

GameClient* GameLoop::connection() const { return client; }

double GameLoop::last_frame_ms() const { return last_frame_ms_; }

// ---------------------------------------------------------------------------------------------
// The loop

void GameLoop::_setup_loop_variables(SDL_Surface* screen) {
    game_menu = std::make_unique<GameMenu>(screen, audio_.get());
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
    // While the server moves the character to another map, a position on this one would be refused.
    if (travel_->holds_reports()) return;
    Json data = Json::object();
    data["position"] = Json::array({position_value(player->x), position_value(player->y)});
    data["direction"] = player->direction;
    data["map_id"] = stay_->current_map_id;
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

    if (std::optional<FrameOutcome> lost = _while_connection_lost(window)) return *lost;
    in_frame_ = true;
    _apply_server_messages();
    const FrameOutcome events = _handle_events(window);
    sound_->after_input(player->attacking, play_hud->blocks_play());
    music_->update();
    if (events == FrameOutcome::quit) print_line("[GameLoop] Quit event detected");
    if (_update_all(dt) == FrameOutcome::countdown_finished) {
        print_line("[GameLoop] Main menu return from update");
        in_frame_ = false;
        return FrameOutcome::countdown_finished;
    }
    // A minimised or hidden window shows nothing, and one behind others is drawn less often.
    if (draw_pace_.draw_now(window.get() ? SDL_GetWindowFlags(window.get()) : 0, SDL_GetTicks64()))
        _draw_all(window);
    // Nothing of the frame points into the stay any more: a change of map takes effect here.
    in_frame_ = false;
    _take_next_stay();
    return events;
}

void GameLoop::_apply_server_messages() {
    if (!inbox_) return;
    std::deque<Json> incoming = inbox_->take_all();
    if (held_messages_.empty()) {
        held_messages_.swap(incoming);
    } else {
        // Held messages and new ones share the inbox's bound.
        const std::size_t room = WorldInbox::MAX_PENDING - std::min(WorldInbox::MAX_PENDING, held_messages_.size());
        const std::size_t taken = std::min(room, incoming.size());
        if (taken < incoming.size()) print_line("[!] Too many unhandled server messages; dropping new ones");
        held_messages_.insert(held_messages_.end(), std::make_move_iterator(incoming.begin()),
                              std::make_move_iterator(incoming.begin() + static_cast<std::ptrdiff_t>(taken)));
    }
    // After a change of map the rest concern the new map: they wait until its stay has taken over.
    while (!held_messages_.empty() && !travel_->changing()) {
        const Json message = std::move(held_messages_.front());
        held_messages_.pop_front();
        try {
            const auto [cam_x, cam_y] = stay_->camera_offset();
            // Others' swings are heard only from a server that announced them.
            const NetworkedPlayers* swinging =
                client->server_features().has("swings") ? stay_->networked_players.get() : nullptr;
            sound_->hear(message, *stay_->enemy_manager, SDL_Rect{cam_x, cam_y, BASE_WIDTH, BASE_HEIGHT}, swinging);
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
        // A conversation or a shop takes every key, click and pad button while it is open.
        if (npc_talk->is_open() && !inventory_window->is_open && !show_menu && !exiting_to_menu) {
            if (event.type == SDL_KEYDOWN && event.key.repeat != 0) continue;
            if (!controls->pads.take_device_event(event)) npc_talk->handle_event(event, inventory_window->items);
            continue;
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
    if (!show_menu && !exiting_to_menu && !play_hud->blocks_play() && !travel_->changing())
        player->handle_input(chat->typing() || npc_talk->is_open() ? PlayerKeys{} : held);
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

void GameLoop::_handle_click(Window& window, int x, int y) {
    const auto [vx, vy] = Letterbox::for_window(window.width(), window.height()).window_to_virtual(x, y);
    const auto [cam_x, cam_y] = stay_->camera_offset();
    stay_->click({vx + cam_x, vy + cam_y});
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
        case InputAction::talk: npc_talk->talk_nearest(stay_->npc_group); break;
        case InputAction::enter_portal: travel_->request(); break;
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

    stay_->update(dt);
    _update_people();
    travel_->update(dt);

    if (exiting_to_menu && countdown_popup) {
        if (countdown_popup->cancelled) {
            exiting_to_menu = false;
            countdown_popup.reset();
        } else if (countdown_popup->get_remaining() == 0) {
            return FrameOutcome::countdown_finished;
        }
    }

    notice.update(dt);
    play_hud->update(dt);
    chat->update(dt);
    return FrameOutcome::keep_going;
}

// ---------------------------------------------------------------------------------------------
// Drawing

void GameLoop::_draw_all(Window& window) {
    SDL_Surface* screen = window.surface();
    // A window of the world's size, with the same colour layout, shows exactly what the world
    // picture would hold: the frame is drawn straight onto it, and no picture of the window's size
    // is kept for nothing.
    const bool direct = LetterboxScaler::shows_unchanged(BASE_WIDTH, BASE_HEIGHT, screen);
    if (direct) virtual_surface.reset();
    else if (!virtual_surface) virtual_surface = create_surface(BASE_WIDTH, BASE_HEIGHT);
    SDL_Surface* world = direct ? screen : virtual_surface.get();

    const auto [cam_x, cam_y] = stay_->follow_player();

    // Without window-sized parts over the world, a GPU renderer scales the world itself.
    const bool overlays = inventory_window->is_open || (show_menu && game_menu) || (exiting_to_menu && countdown_popup) ||
                          player->debug_draw_hitbox || controls_overlay->visible || npc_talk->is_open();
    const bool gpu_may_scale = window.path() == Window::Path::renderer && !overlays;
    // Scaled down here, the window shows only some of the world's rows: a moving camera's background
    // is written in those alone.
    stay_->draw(world, direct || gpu_may_scale ? nullptr : scaler_.shown_rows(world, screen));
    _draw_name_plates(world, cam_x, cam_y);
    travel_->draw(world, cam_x, cam_y);
    play_hud->draw(world, cam_x, cam_y);
    chat->draw_bubbles(world, cam_x, cam_y, [this](const Json& id) { return _bubble_anchor(id); });
    notice.draw(world);
    if (status_window_open && status_window) status_window->draw(world);
    // The chat sits above the health panel, which shares the bottom-left corner.
    chat->draw_panel(world, world->h - VitalsHud::placement(world->w, world->h).y);
    connection_banner->draw(world);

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
    npc_talk->draw_windows(screen, _gold(), inventory_window->items);
    if (show_menu && game_menu)
        game_menu->draw();
    else if (exiting_to_menu && countdown_popup)
        countdown_popup->draw();
    if (player->debug_draw_hitbox) _draw_debug_overlay(screen);
    controls_overlay->draw(screen, controls->bindings);
    window.present();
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

}  // namespace vd
