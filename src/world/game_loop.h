#pragma once
// One stay in the world: one character on one map, from entering the game until the player
// leaves to the title menu or closes the window.
//
// Threading: the connection's handler only queues each message in a shared inbox; the frame
// applies them on the main thread, in arrival order, before it handles the frame's events. So the
// world state (enemies, other players, damage numbers, the player's stats, the inventory) is only
// ever touched by the main thread and needs no lock around update and drawing.
#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/json_util.h"
#include "common/tmx_map.h"
#include "gfx/draw_pace.h"
#include "gfx/font.h"
#include "gfx/frame_clock.h"
#include "gfx/surface.h"
#include "input/input_action.h"
#include "player/map_collision.h"
#include "player/player_game.h"
#include "world/camera.h"
#include "world/letterbox.h"
#include "world/background_cache.h"
#include "world/letterbox_scaler.h"
#include "world/npc_group.h"
#include "world/notice.h"
#include "world/portal_manager.h"

namespace vd {

class AudioManager;
class Chat;
class CharacterStatusWindow;
class ControlsOverlay;
class ClientEnemyManager;
class CountdownPopup;
class DamageNumber;
class GameClient;
class GameMenu;
class InventoryPadCursor;
class InventoryWindow;
class MapMusic;
class MapRenderer;
class NetworkedPlayers;
class PlayControls;
class PlayLoopHud;
class Player;
class Window;
class WorldInbox;
class WorldSound;

class GameLoop : public PlayerGame {
public:
    static constexpr int BASE_WIDTH = Letterbox::BASE_WIDTH;
    static constexpr int BASE_HEIGHT = Letterbox::BASE_HEIGHT;
    static constexpr double POSITION_REPORT_INTERVAL = 0.1;  // seconds between "update_state"
    static constexpr int X_KEY_ATTACK_RANGE = 100;
    static constexpr SDL_Color SCREENSHOT_NOTICE{255, 255, 255, 255};

    // What a frame's event step or update step asks of the loop.
    enum class FrameOutcome { keep_going, quit, countdown_finished };

    // Loads the map, its backdrop and portals and installs the dispatcher on the connection.
    // A map file that cannot be read throws TmxError (the game is then not entered).
    GameLoop(GameClient& client, std::shared_ptr<Player> player, const std::string& map_filename);
    ~GameLoop() override;
    GameLoop(const GameLoop&) = delete;
    GameLoop& operator=(const GameLoop&) = delete;

    // Runs the stay on the window; "quit" (window closed) or "menu" (the leave countdown ran out).
    std::string loop(Window& window);

    // Applies one server message to the world (main thread).
    void handle_server_message(const Json& message);
    // Gives the player the weapon worn in the inventory, or none.
    void _update_player_weapon();

    TmxMap load_map(const std::string& map_filename);
    SurfacePtr load_background_image(const std::string& map_filename);
    std::vector<PortalEntry> load_portals() const;

    // ---- the frame's steps ----
    void _setup_loop_variables(SDL_Surface* screen);
    // "request_map_state" and the first "update_state".
    void _start_play();
    // Applies every message the connection has queued since the last frame.
    void _apply_server_messages();
    FrameOutcome _handle_events(Window& window);
    FrameOutcome _update_all(double dt);
    void _draw_all(Window& window);
    // The backdrop and the tile layers for the camera at (cam_x, cam_y). With `shown_rows` (a flag
    // per world row) and a camera that moved since the last frame, only the flagged rows are sure
    // to get them.
    void _draw_background(SDL_Surface* world, int cam_x, int cam_y, const Uint8* shown_rows = nullptr);
    const BackgroundCache& background_cache() const { return background_; }
    void _draw_debug_overlay(SDL_Surface* screen);
    // One frame: wait for the clock, then messages, events, update and drawing.
    FrameOutcome _run_frame(Window& window);

    // ---- what the player reads of its game loop ----
    const MapCollision* collision_map() const override;
    std::optional<EnemyList> enemy_boxes() const override;
    GameClient* connection() const override;
    double last_frame_ms() const override;

    // ---- the world ----
    std::shared_ptr<Player> player;
    GameClient* client;
    Font font;
    std::unique_ptr<InventoryWindow> inventory_window;
    std::unique_ptr<ClientEnemyManager> enemy_manager;
    std::vector<DamageNumber> damage_numbers;
    FrameClock clock;
    double _movement_update_timer = 0.0;
    std::pair<double, double> _last_sent_pos{0.0, 0.0};
    std::optional<std::string> _last_sent_direction;
    std::string map_filename;
    TmxMap current_map;
    long long current_map_id = 0;
    std::unique_ptr<PortalManager> portal_manager;
    Json char_id;
    std::unique_ptr<NetworkedPlayers> networked_players;
    SurfacePtr background_image;
    NpcGroup npc_group;
    bool status_window_open = false;
    std::unique_ptr<CharacterStatusWindow> status_window;
    bool show_menu = false;
    std::unique_ptr<GameMenu> game_menu;
    std::unique_ptr<CountdownPopup> countdown_popup;
    bool exiting_to_menu = false;
    std::unique_ptr<Camera> camera;
    SurfacePtr virtual_surface;
    // The "inventory_full" notification, drawn in red over the world.
    Notice notice;
    // The health display, the fall and return, rewards and potions.
    std::unique_ptr<PlayLoopHud> play_hud;
    // The chat line, its log and the speech bubbles; they take the keyboard while the line is open.
    std::unique_ptr<Chat> chat;
    int frame_count = 0;
    // The player's key bindings and the pads; the controls shown over the world.
    std::unique_ptr<PlayControls> controls;
    std::unique_ptr<ControlsOverlay> controls_overlay;
    std::unique_ptr<InventoryPadCursor> pad_cursor;

private:
    void _install_dispatcher();
    void _load_npcs();
    void _send_position_report();
    // What a key press or a pad button asks for in play.
    void _do_action(InputAction action, Window& window);
    // Pads coming and going, pad buttons in play and pad input to the windows over the world as the
    // keys they read; true when the event (perhaps now a key press) goes on through the frame's rules.
    bool _take_pad_event(SDL_Event& event, Window& window);
    // A PNG of the frame on screen in the player's pictures folder, its path printed and noticed.
    void _take_screenshot(Window& window);
    void _handle_click(Window& window, int x, int y);
    void _start_leaving(SDL_Surface* screen);
    // Where a figure's speech bubble points: above the head of the player or another player.
    std::optional<SDL_Point> _head_of(const Json& char_id) const;
    std::pair<double, double> _camera_offset() const;

    std::unique_ptr<AudioManager> audio_;
    std::unique_ptr<MapMusic> music_;
    std::unique_ptr<WorldSound> sound_;
    std::unique_ptr<MapRenderer> map_renderer_;
    MapCollision collision_;
    std::shared_ptr<WorldInbox> inbox_;
    double last_frame_ms_ = 0.0;
    std::pair<int, int> last_camera_offset_{0, 0};
    LetterboxScaler scaler_;
    BackgroundCache background_;
    DrawPace draw_pace_;
    bool gpu_scaled_ = false;  // the last frame went to the window as the world, scaled by the GPU
};

}  // namespace vd
