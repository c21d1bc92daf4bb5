#pragma once
// One session in the world: one character, from entering the game until the player leaves to the
// title menu or closes the window. The session keeps what lives that long (the connection, the
// player, the inventory, the HUD, the chat, the menus and the key bindings); what belongs to one map
// lives in its MapStay, which a change of map replaces whole between two frames.
//
// Threading: the connection's handler only queues each message in a shared inbox; the frame
// applies them on the main thread, in arrival order, before it handles the frame's events. So the
// world state (enemies, other players, damage numbers, the player's stats, the inventory) is only
// ever touched by the main thread and needs no lock around update and drawing.
#include <SDL.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/json_util.h"
#include "gfx/draw_pace.h"
#include "gfx/font.h"
#include "gfx/frame_clock.h"
#include "gfx/surface.h"
#include "input/input_action.h"
#include "network/message_routes.h"
#include "player/player_game.h"
#include "world/letterbox.h"
#include "world/letterbox_scaler.h"
#include "world/map_stay.h"
#include "world/notice.h"

namespace vd {

class AudioManager;
class Chat;
class ConnectionBanner;
class CharacterStatusWindow;
class ControlsOverlay;
class CountdownPopup;
class GameClient;
class GameMenu;
class InventoryPadCursor;
class InventoryWindow;
class NamePlates;
class NpcInteraction;
class MapMusic;
class MapTravel;
class PlayControls;
class PlayLoopHud;
class PlayRejoin;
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

    // Called once a new stay has taken over, before its first frame (sound, the arrival's title).
    using MapChangeListener = std::function<void(MapStay& stay)>;

    // Loads the map's stay (its map, backdrop and portals) and installs the dispatcher on the
    // connection. A map file that cannot be read throws TmxError (the game is then not entered).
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

    // The stay on the map the player is on now.
    MapStay& stay() { return *stay_; }
    const MapStay& stay() const { return *stay_; }
    // Hands over to `next` after the frame that is running (at once when no frame runs): the old
    // stay is dropped whole, the listeners hear of the new one.
    void replace_stay(std::unique_ptr<MapStay> next);
    void add_map_change_listener(MapChangeListener listener);
    // The session's own routes (the stay routes what concerns its map).
    MessageRoutes& routes() { return routes_; }
    // Travel through portals to other maps.
    MapTravel& travel() { return *travel_; }
    // The loaded assets of the last maps of the session.
    MapAssetCache& map_assets() { return map_assets_; }

    // ---- the frame's steps ----
    void _setup_loop_variables(SDL_Surface* screen);
    // "request_map_state" and the first "update_state".
    void _start_play();
    // Applies every message the connection has queued since the last frame.
    void _apply_server_messages();
    FrameOutcome _handle_events(Window& window);
    FrameOutcome _update_all(double dt);
    void _draw_all(Window& window);
    void _draw_debug_overlay(SDL_Surface* screen);
    // One frame: wait for the clock, then messages, events, update and drawing.
    FrameOutcome _run_frame(Window& window);
    // While the connection is lost the world waits under the banner: the frame's outcome then (its
    // events go to the banner alone); nothing while play goes on.
    std::optional<FrameOutcome> _while_connection_lost(Window& window);
    // Back in the world after a reconnect: the server's entry reply applied, the start of play again.
    void _rejoin(const Json& entry);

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
    FrameClock clock;
    double _movement_update_timer = 0.0;
    std::pair<double, double> _last_sent_pos{0.0, 0.0};
    std::optional<std::string> _last_sent_direction;
    Json char_id;
    bool status_window_open = false;
    std::unique_ptr<CharacterStatusWindow> status_window;
    bool show_menu = false;
    std::unique_ptr<GameMenu> game_menu;
    std::unique_ptr<CountdownPopup> countdown_popup;
    bool exiting_to_menu = false;
    SurfacePtr virtual_surface;
    // The "inventory_full" notification, drawn in red over the world.
    Notice notice;
    // The health display, the fall and return, rewards and potions.
    std::unique_ptr<PlayLoopHud> play_hud;
    // The chat line, its log and the speech bubbles; they take the keyboard while the line is open.
    std::unique_ptr<Chat> chat;
    // A connection lost during play: the attempts to get back in, and the banner over the world.
    std::unique_ptr<PlayRejoin> rejoin;
    std::unique_ptr<ConnectionBanner> connection_banner;
    int frame_count = 0;
    // The player's key bindings and the pads; the controls shown over the world.
    std::unique_ptr<PlayControls> controls;
    std::unique_ptr<ControlsOverlay> controls_overlay;
    std::unique_ptr<InventoryPadCursor> pad_cursor;
    // Names over heads, and talking and trading with the people of the map.
    std::unique_ptr<NamePlates> name_plates;
    std::unique_ptr<NpcInteraction> npc_talk;
    // The plates over the other players, the player (when the setting asks) and the NPCs, and the
    // talk prompt (a layer of its own: the reference frame draws it too).
    void _draw_name_plates(SDL_Surface* world, int cam_x, int cam_y);

private:
    void _install_dispatcher();
    void _register_routes();
    void _on_character_update(const Json& message);
    void _on_item_dropped(const Json& message);
    void _on_inventory_full(const Json& message);
    void _on_server_debug_hitbox(const Json& message);
    // Puts the waiting stay in place of the current one (after a frame).
    void _take_next_stay();
    // The plates and the talk and shop windows, following the stay from map to map.
    void _start_people();
    // Where the player stands for talking; the windows close when the player falls.
    void _update_people();
    // Where a speech bubble points: above the head, and above the name plate when there is one.
    std::optional<SDL_Point> _bubble_anchor(const Json& id) const;
    // The player's gold as its stats hold it.
    long long _gold() const;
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

    std::unique_ptr<AudioManager> audio_;
    std::unique_ptr<MapMusic> music_;
    std::unique_ptr<WorldSound> sound_;
    MapAssetCache map_assets_;
    std::unique_ptr<MapStay> stay_;
    std::unique_ptr<MapStay> next_stay_;  // takes over after the running frame
    bool in_frame_ = false;
    std::vector<MapChangeListener> map_change_listeners_;
    MessageRoutes routes_;
    MessageRoutes failure_routes_;  // failure reports ("status": "error"), by their action
    std::unique_ptr<MapTravel> travel_;
    // Messages that wait while a change of map is under way (they concern the new map).
    std::deque<Json> held_messages_;
    std::shared_ptr<WorldInbox> inbox_;
    double last_frame_ms_ = 0.0;
    LetterboxScaler scaler_;
    DrawPace draw_pace_;
    bool gpu_scaled_ = false;  // the last frame went to the window as the world, scaled by the GPU
};

}  // namespace vd
