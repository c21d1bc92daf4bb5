#pragma once
// The character the user plays, and the figure that shows every other player on the map.
// Fields carry their names from the game's design; other parts of the client read and write them
// directly (the game loop, the dispatcher, the networked players, the inventory and status windows).
#include "common/attack_geometry.h"
#include "common/json_util.h"
#include "gfx/surface.h"
#include "player/composite_cache.h"
#include "player/enemy_box.h"
#include "player/player_animation.h"

#include <SDL.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vd {

class PlayerGame;

// The keys the movement step reads, held or not.
struct PlayerKeys {
    bool left = false;    // Left arrow or A
    bool right = false;   // Right arrow or D
    bool jump = false;    // Space
    bool attack = false;  // Left Ctrl

    // From SDL's keyboard state (SDL_GetKeyboardState), indexed by scancode.
    static PlayerKeys from_keyboard(const Uint8* state);
};

// The constructor's named arguments, each with its default.
struct PlayerOptions {
    std::string name{};
    std::string gender = "Male";
    std::string hair_style = "Medium 01 - Page";
    std::optional<std::string> hair_color{};
    std::string clothing_style = "Clothing1";
    std::optional<double> x{};
    std::optional<double> y{};
    std::optional<Json> stats{};  // an object of stat name to number
    Json char_id{};               // null: no id
    bool spawned = false;
};

class Player {
public:
    // Pixels added to the weapon frame's place: weapon -> animation -> facing -> (x, y).
    // A combination that is not listed adds nothing.
    using OffsetTable = std::map<std::string, std::map<std::string, std::map<std::string, std::pair<int, int>>>>;
    static const OffsetTable WEAPON_OFFSETS;

    static constexpr double MAX_FALL_SPEED = 12.0;  // pixels per frame
    static constexpr double FALL_OUT_MARGIN = 100.0;
    static constexpr double PUT_BACK_Y = 750.0;
    static constexpr double PUT_BACK_MIN_X = 1110.0;

    explicit Player(PlayerOptions options = {});
    // From a character record or a remote player record: appearance keys inside "appearance" win
    // over the flat ones, even when null; everything missing takes its default.
    static Player from_dict(const Json& record);

    // ---- model and stats ----
    void set_game(PlayerGame* game_loop);
    void update_movement_stats();
    void calculate_max_hp();
    void take_damage(double amount);
    void die();

    // ---- input, movement and collision ----
    void handle_input(const Uint8* keyboard_state);
    void handle_input(const PlayerKeys& keys);
    // Whether the collision box placed with its top-left corner at (px, py) meets a solid tile.
    // Only the four corners are tested. dx and dy do not change the result.
    bool _collides(double px, double py, double dx = 0.0, double dy = 0.0) const;

    // ---- attacks and hitboxes ----
    std::optional<Json> get_nearest_enemy_in_range(const std::optional<EnemyList>& enemy_manager,
                                                   double attack_range = DEFAULT_ATTACK_RANGE) const;
    AttackRect get_attack_hitbox(double attack_range = DEFAULT_ATTACK_RANGE) const;
    AttackRect get_collision_center_attack_hitbox(double attack_range = DEFAULT_ATTACK_RANGE) const;
    // There is no loot lying in the world to choose from: always nothing.
    std::optional<Json> get_nearby_loot_target(double max_distance = 64) const;
    void update_server_debug_data(const Json& debug_data);
    // The layout the hitbox is worked out from (the server uses the same numbers).
    FigureLayout figure_layout() const;

    // ---- animation and drawing ----
    void update_animation();
    void draw(SDL_Surface* screen, int offset_x = 0, int offset_y = 0);
    // The weapon frame to draw now, or null.
    SharedSurface get_weapon_surface() const;
    // What the composite of this frame holds: the layers in drawing order, then the weapon in hand.
    std::vector<CompositeCache::Piece> composite_pieces() const;
    // Where the composite's top-left corner goes for a drawing offset.
    std::pair<int, int> composite_position(int offset_x, int offset_y) const;
    // From the inventory: null or {} for no weapon, else {"item_id", "seed_data": {"name", "subtype", "stats"}}.
    void update_equipped_weapon(const Json& weapon_data);

    // ---- fields ----
    Json id;  // null when the record had none
    std::string name;
    std::string gender = "Male";
    std::string hair_style = "Medium 01 - Page";
    std::optional<std::string> hair_color;
    std::string clothing_style = "Clothing1";

    double x = 0.0;
    double y = 0.0;
    double target_x = 0.0;
    double target_y = 0.0;
    int collision_width = 128;
    int collision_height = 128;
    double dx = 0.0;
    double dy = 0.0;
    bool on_ground = false;
    std::string direction = "right";
    bool spawned = false;

    Json stats = Json::object();
    double speed = 1.0;
    double jump_strength = -8.0;
    double gravity = 0.6;
    double max_hp = 50;
    double current_hp = 50;

    bool attacking = false;
    std::string current_state = "idle";
    int current_frame = 0;
    int frame_timer = 0;
    double attack_idle_timer = 0.0;
    double attack_idle_duration = 10.0;

    std::optional<std::string> equipped_weapon_sprite;
    double equipped_weapon_range = DEFAULT_ATTACK_RANGE;
    bool debug_draw_hitbox = false;
    Json server_debug_data;  // null: no report held

    AnimationSet animations;
    int base_sprite_width = 192;
    int base_sprite_height = 192;
    int left_padding = 100;
    int right_padding = 100;
    // The composite canvas. Figures of the same composite size share one; it holds the picture only
    // while draw() composes it.
    SharedSurface image;

    PlayerGame* game = nullptr;
    Json equipment = Json::object();  // equipment slot -> worn item (nothing fills it)

private:
    void _start_attack();
    void _move_vertically();
    void _catch_fall_out();
    void _choose_state();
    void _count_down_stance();
    void _size_composite();
    // The animation state shown now, its layers, and the row the facing picks.
    const LayerFrames* _current_layers() const;
    int _current_row(const LayerFrames* layers) const;
    void _draw_hitbox_view(SDL_Surface* screen, int offset_x, int offset_y);
    // The weapon frame in hand as a piece of the composite: shrunk to fit, placed for the animation.
    CompositeCache::Piece _weapon_piece(SharedSurface weapon, int place_y) const;
};

}  // namespace vd
